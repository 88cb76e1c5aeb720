// The encoding and line-break choices of the real Save As dialog.
#include <QComboBox>
#include <QFileDialog>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

#include "platform/System.h"
#include "platform/widgets/SaveFormat.h"

namespace {

// A non-native dialog builds its widgets as Qt children, which the tests find by object name; the
// caller owns the dialog.
QFileDialog *NewSaveDialog(const TSaveFormat &format)
{
    auto *dialog = new QFileDialog;
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    AddSaveFormatChoices(*dialog, format);
    return dialog;
}

TEST(SaveFormatChoices, StartAtTheDocumentsOwnFormatAndGiveItBack)
{
    // Each format must come back unchanged from the choices the dialog opens with.
    const TSaveFormat cases[] = {
        {TEncoding::AnsiOf("GB18030"), TLineBreaks::CrLf},
        {{TEncoding::UTF8, {}}, TLineBreaks::Lf},
        {TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf},
        // Not among the usual ones: offered first.
        {Utf16WithoutSignature(true), TLineBreaks::CrLf},
        {TEncoding::AnsiOf("EUC-JP"), TLineBreaks::Lf},
        {TEncoding::AnsiOf("CP1252"), TLineBreaks::Cr},
    };
    for (const TSaveFormat &format : cases) {
        SCOPED_TRACE(format.Encoding.DisplayName().toStdString());
        std::unique_ptr<QFileDialog> dialog(NewSaveDialog(format));
        EXPECT_EQ(ChosenSaveFormat(*dialog), format);
    }
    std::unique_ptr<QFileDialog> dialog(NewSaveDialog({TEncoding::AnsiOf("EUC-JP"), TLineBreaks::Lf}));
    // EUC-JP is not among the usual encodings, so it stands at index 0 and is the one selected.
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("Encoding"))->currentIndex(), 0);
}

TEST(SaveFormatChoices, AnotherChoiceIsGivenBack)
{
    std::unique_ptr<QFileDialog> dialog(NewSaveDialog({TEncoding::AnsiOf("GB18030"), TLineBreaks::CrLf}));
    auto *encodings = dialog->findChild<QComboBox *>(QStringLiteral("Encoding"));
    auto *lineBreaks = dialog->findChild<QComboBox *>(QStringLiteral("LineBreaks"));
    encodings->setCurrentIndex(encodings->findText(QStringLiteral("UTF-8")));
    // Index 1 is the Unix choice, so the line breaks come back as Lf.
    lineBreaks->setCurrentIndex(1);
    EXPECT_EQ(ChosenSaveFormat(*dialog), (TSaveFormat{TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf}));
    // Windows, Unix, then old Mac files.
    ASSERT_EQ(lineBreaks->count(), 3);
    lineBreaks->setCurrentIndex(2);
    EXPECT_EQ(ChosenSaveFormat(*dialog).LineBreaks, TLineBreaks::Cr);
}

TEST(SaveFormatChoices, ANeverLoadedDocumentIsOfferedInTheSystemCodePage)
{
    // An empty TEncoding stands for a document never loaded from a file.
    const std::vector<TEncoding> encodings = SaveEncodingsFor(TEncoding());
    const TEncoding system = TEncoding::AnsiOf(AnsiCodeset());
    // No choice may be an ANSI encoding with an empty codeset.
    EXPECT_EQ(std::count_if(encodings.begin(), encodings.end(),
                            [](const TEncoding &e) { return e.kind == TEncoding::Ansi && e.Codeset.isEmpty(); }),
              0);
    std::unique_ptr<QFileDialog> dialog(NewSaveDialog({TEncoding(), TLineBreaks::CrLf}));
    // Codeset names are compared without regard to case, so a difference in letter case from
    // AnsiCodeset still counts as the system code page.
    EXPECT_EQ(ChosenSaveFormat(*dialog).Encoding.Codeset.compare(system.Codeset, Qt::CaseInsensitive), 0);
}

TEST(OpenEncodingChoice, AutoDetectComesFirstAndGivesNoEncoding)
{
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    AddOpenEncodingChoice(dialog);
    auto *encodings = dialog.findChild<QComboBox *>(QStringLiteral("Encoding"));
    // Auto-detect is selected first.
    EXPECT_EQ(encodings->currentIndex(), 0);
    // Auto-detect gives no encoding, so the caller detects one itself.
    EXPECT_EQ(ChosenOpenEncoding(dialog), std::nullopt);
    encodings->setCurrentIndex(encodings->findText(QStringLiteral("GB18030")));
    EXPECT_EQ(ChosenOpenEncoding(dialog), TEncoding::AnsiOf("GB18030"));
}

} // namespace
