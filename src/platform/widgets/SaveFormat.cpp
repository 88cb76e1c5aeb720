// The encoding and line-break choices of the Save As dialog: converting a
// file (a GBK file to UTF-8 with LF) is one Save As.
#include "platform/widgets/SaveFormat.h"

#include <QComboBox>
#include <algorithm>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

#include "platform/System.h"
#include "platform/Translations.h"

namespace {

// These are the object names by which the Chosen functions find the boxes that AddChoiceRow made.
// The Open and Save choices share the Encoding name, so findChild finds whichever such box comes
// first in a dialog.
const QString EncodingChoiceName = QStringLiteral("Encoding");
const QString LineBreaksChoiceName = QStringLiteral("LineBreaks");

// Code pages of Windows systems and their neighbours, as iconv names, in the
// order users look for them: Chinese first.
const char *const CodePages[] = {"GB18030", "BIG5-HKSCS", "CP932",  "CP949",  "CP1250", "CP1251", "CP1252",
                                 "CP1253",  "CP1254",     "CP1255", "CP1256", "CP1257", "CP1258", "CP874",
                                 "KOI8-R"};

// A document never loaded is written in the system's code page.
TEncoding Resolved(const TEncoding &encoding)
{
    // Only an Ansi encoding without a code set is replaced, by the system code page. It then
    // compares equal to that code page when the page is listed by name.
    if (encoding.kind == TEncoding::Ansi && encoding.Codeset.isEmpty())
        return TEncoding::AnsiOf(AnsiCodeset());
    return encoding;
}

bool SameEncoding(const TEncoding &a, const TEncoding &b)
{
    // Both sides are resolved before the kinds and code sets are compared. Code sets compare
    // case-insensitively, so "cp1252" matches "CP1252". An Ansi "UTF-8" still differs from the
    // UTF8 kind, because the kinds differ.
    const TEncoding left = Resolved(a), right = Resolved(b);
    return left.kind == right.kind && left.Codeset.compare(right.Codeset, Qt::CaseInsensitive) == 0;
}

std::vector<TEncoding> CodePageEncodings()
{
    // Makes one Ansi encoding per CodePages entry, in the same order. The Save list and the Open
    // list both append these after their Unicode entries.
    std::vector<TEncoding> encodings;
    for (const char *codePage : CodePages)
        encodings.push_back(TEncoding::AnsiOf(QString::fromLatin1(codePage)));
    return encodings;
}

// The kind and the code set ride along with each entry of a choice.
constexpr int KindRole = Qt::UserRole + 1;
// The code set goes in Qt::UserRole, the role addItem fills, and the kind goes in KindRole. This
// lets CurrentEncoding rebuild the TEncoding from the selected entry alone.
void AddEncodingItem(QComboBox &box, const TEncoding &encoding)
{
    box.addItem(EncodingCaption(encoding), encoding.Codeset);
    box.setItemData(box.count() - 1, int(encoding.kind), KindRole);
}
TEncoding CurrentEncoding(const QComboBox &box)
{
    // Both values are read from the current entry. The Auto-detect entry carries no data, so
    // ChosenOpenEncoding checks the index before calling this.
    return {TEncoding::Kind(box.currentData(KindRole).toInt()), box.currentData().toString()};
}

QString EncodingLabel()
{
    return InInterfaceLanguage(QStringLiteral("编码(&E):"), QStringLiteral("&Encoding:"));
}

// A label with its mnemonic, and the box it leads to, as a new row of the
// dialog's grid.
QComboBox *AddChoiceRow(QFileDialog &dialog, const QString &name, const QString &caption)
{
    // When the layout is not a QGridLayout, the label and box are still made as children of the
    // dialog, so findChild can find them, but they are placed in no layout.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    auto *box = new QComboBox(&dialog);
    box->setObjectName(name);
    auto *label = new QLabel(caption, &dialog);
    label->setBuddy(box);
    // rowCount gives the next free row, so each call adds a row below the previous one: first the
    // encoding, then the line breaks.
    const int row = grid ? grid->rowCount() : 0;
    if (grid) {
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
    }
    return box;
}

} // namespace

QString EncodingCaption(const TEncoding &encoding)
{
    // Only the three signed Unicode kinds return from the switch. Ansi falls through: UTF-16 held
    // as Ansi gets a plain byte-order caption, and every other Ansi encoding shows its resolved
    // code set, such as "CP1252", or the system's code page for one that has none.
    const QString withSignature = InInterfaceLanguage(QStringLiteral("%1（带签名）"), QStringLiteral("%1 with signature"));
    switch (encoding.kind) {
    case TEncoding::UTF8:
    case TEncoding::UTF16LE:
    case TEncoding::UTF16BE: return withSignature.arg(encoding.DisplayName());
    case TEncoding::Ansi: break;
    }
    if (IsUtf16Encoding(encoding))
        return IsBigEndianUtf16(encoding) ? QStringLiteral("UTF-16 BE") : QStringLiteral("UTF-16 LE");
    return Resolved(encoding).Codeset;
}

QString LineBreaksCaption(TLineBreaks lineBreaks)
{
    switch (lineBreaks) {
    // CrLf, and any value other than the three named ones, reaches the Windows caption at the end.
    case TLineBreaks::Lf: return InInterfaceLanguage(QStringLiteral("Unix 换行 (LF)"), QStringLiteral("Unix (LF)"));
    // Classic, since today's Macs write LF.
    case TLineBreaks::Cr:
        return InInterfaceLanguage(QStringLiteral("经典 Mac 换行 (CR)"), QStringLiteral("Classic Mac (CR)"));
    case TLineBreaks::CrLf: break;
    }
    return InInterfaceLanguage(QStringLiteral("Windows 换行 (CR LF)"), QStringLiteral("Windows (CR LF)"));
}

std::vector<TEncoding> SaveEncodingsFor(const TEncoding &own)
{
    // The first entry is UTF-8 as an Ansi code set, so its caption is the bare code set, unlike
    // the UTF8 kind's "with signature". The three signed kinds come next, and then the 15 code
    // pages, 19 entries in all.
    std::vector<TEncoding> encodings = {TEncoding::AnsiOf(QStringLiteral("UTF-8")), {TEncoding::UTF8, {}},
                                        {TEncoding::UTF16LE, {}}, {TEncoding::UTF16BE, {}}};
    const std::vector<TEncoding> codePages = CodePageEncodings();
    encodings.insert(encodings.end(), codePages.begin(), codePages.end());
    // own is looked up with SameEncoding, so an Ansi own without a code set counts as listed when
    // the system code page is among CodePages. Anything else, such as a guessed "EUC-JP", goes
    // first in resolved form, which makes 20 entries.
    const bool listed = std::any_of(encodings.begin(), encodings.end(),
                                    [&own](const TEncoding &encoding) { return SameEncoding(encoding, own); });
    if (!listed)
        encodings.insert(encodings.begin(), Resolved(own));
    return encodings;
}

void AddSaveFormatChoices(QFileDialog &dialog, const TSaveFormat &format)
{
    QComboBox *encodings = AddChoiceRow(dialog, EncodingChoiceName, EncodingLabel());
    for (const TEncoding &encoding : SaveEncodingsFor(format.Encoding)) {
        AddEncodingItem(*encodings, encoding);
        // The entry matching format.Encoding becomes current, and if several match, the last one
        // wins. SaveEncodingsFor ensures that at least one entry matches.
        if (SameEncoding(encoding, format.Encoding))
            encodings->setCurrentIndex(encodings->count() - 1);
    }
    QComboBox *lineBreaks = AddChoiceRow(
        dialog, LineBreaksChoiceName, InInterfaceLanguage(QStringLiteral("换行符(&B):"), QStringLiteral("Line &breaks:")));
    for (const TLineBreaks breaks : {TLineBreaks::CrLf, TLineBreaks::Lf, TLineBreaks::Cr})
        lineBreaks->addItem(LineBreaksCaption(breaks), int(breaks));
    // Each entry stores its TLineBreaks value as an int. A value outside the three gives findData
    // -1, which leaves no entry selected.
    lineBreaks->setCurrentIndex(lineBreaks->findData(int(format.LineBreaks)));
}

TSaveFormat ChosenSaveFormat(const QFileDialog &dialog)
{
    // AddSaveFormatChoices must already have been called on this dialog; the two boxes are found
    // only by their object names.
    const auto *encodings = dialog.findChild<QComboBox *>(EncodingChoiceName);
    const auto *lineBreaks = dialog.findChild<QComboBox *>(LineBreaksChoiceName);
    return {CurrentEncoding(*encodings), TLineBreaks(lineBreaks->currentData().toInt())};
}

void AddOpenEncodingChoice(QFileDialog &dialog)
{
    QComboBox *encodings = AddChoiceRow(dialog, EncodingChoiceName, EncodingLabel());
    // Auto-detect sits at index 0 and carries no data. ChosenOpenEncoding treats index 0, and -1
    // for a box with no selection, as no choice.
    encodings->addItem(InInterfaceLanguage(QStringLiteral("自动检测"), QStringLiteral("Auto-detect")));
    // The signed kinds are left out. The list offers UTF-8 as a code set and UTF-16 without
    // signature in both byte orders, then the code pages: 18 entries after Auto-detect.
    std::vector<TEncoding> offered = {TEncoding::AnsiOf(QStringLiteral("UTF-8")), Utf16WithoutSignature(false),
                                      Utf16WithoutSignature(true)};
    const std::vector<TEncoding> codePages = CodePageEncodings();
    offered.insert(offered.end(), codePages.begin(), codePages.end());
    for (const TEncoding &encoding : offered)
        AddEncodingItem(*encodings, encoding);
}

std::optional<TEncoding> ChosenOpenEncoding(const QFileDialog &dialog)
{
    const auto *encodings = dialog.findChild<QComboBox *>(EncodingChoiceName);
    if (encodings->currentIndex() <= 0)
        return std::nullopt;
    return CurrentEncoding(*encodings);
}
