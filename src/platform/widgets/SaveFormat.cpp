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

const QString EncodingChoiceName = QStringLiteral("SaveEncoding");
const QString LineBreaksChoiceName = QStringLiteral("SaveLineBreaks");

// Code pages of Windows systems and their neighbours, as iconv names, in the
// order users look for them: Chinese first.
const char *const CodePages[] = {"GB18030", "BIG5-HKSCS", "CP932",  "CP949",  "CP1250", "CP1251", "CP1252",
                                 "CP1253",  "CP1254",     "CP1255", "CP1256", "CP1257", "CP1258", "CP874",
                                 "KOI8-R"};

// A document never loaded is written in the system's code page.
TEncoding Resolved(const TEncoding &encoding)
{
    if (encoding.kind == TEncoding::Ansi && encoding.Codeset.isEmpty())
        return TEncoding::AnsiOf(AnsiCodeset());
    return encoding;
}

bool SameEncoding(const TEncoding &a, const TEncoding &b)
{
    const TEncoding left = Resolved(a), right = Resolved(b);
    return left.kind == right.kind && left.Codeset.compare(right.Codeset, Qt::CaseInsensitive) == 0;
}

// A label with its mnemonic, and the box it leads to, as a new row of the
// dialog's grid.
QComboBox *AddChoiceRow(QFileDialog &dialog, const QString &name, const QString &caption)
{
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    auto *box = new QComboBox(&dialog);
    box->setObjectName(name);
    auto *label = new QLabel(caption, &dialog);
    label->setBuddy(box);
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
    if (lineBreaks == TLineBreaks::Lf)
        return InInterfaceLanguage(QStringLiteral("Unix 换行 (LF)"), QStringLiteral("Unix (LF)"));
    return InInterfaceLanguage(QStringLiteral("Windows 换行 (CR LF)"), QStringLiteral("Windows (CR LF)"));
}

std::vector<TEncoding> SaveEncodingsFor(const TEncoding &own)
{
    std::vector<TEncoding> encodings = {TEncoding::AnsiOf(QStringLiteral("UTF-8")), {TEncoding::UTF8, {}},
                                        {TEncoding::UTF16LE, {}}, {TEncoding::UTF16BE, {}}};
    for (const char *codePage : CodePages)
        encodings.push_back(TEncoding::AnsiOf(QString::fromLatin1(codePage)));
    const bool listed = std::any_of(encodings.begin(), encodings.end(),
                                    [&own](const TEncoding &encoding) { return SameEncoding(encoding, own); });
    if (!listed)
        encodings.insert(encodings.begin(), Resolved(own));
    return encodings;
}

void AddSaveFormatChoices(QFileDialog &dialog, const TSaveFormat &format)
{
    QComboBox *encodings =
        AddChoiceRow(dialog, EncodingChoiceName, InInterfaceLanguage(QStringLiteral("编码(&E):"), QStringLiteral("&Encoding:")));
    for (const TEncoding &encoding : SaveEncodingsFor(format.Encoding)) {
        encodings->addItem(EncodingCaption(encoding), QVariant::fromValue(encoding.Codeset));
        encodings->setItemData(encodings->count() - 1, int(encoding.kind), Qt::UserRole + 1);
        if (SameEncoding(encoding, format.Encoding))
            encodings->setCurrentIndex(encodings->count() - 1);
    }
    QComboBox *lineBreaks = AddChoiceRow(
        dialog, LineBreaksChoiceName, InInterfaceLanguage(QStringLiteral("换行符(&B):"), QStringLiteral("Line &breaks:")));
    for (const TLineBreaks breaks : {TLineBreaks::CrLf, TLineBreaks::Lf})
        lineBreaks->addItem(LineBreaksCaption(breaks), int(breaks));
    lineBreaks->setCurrentIndex(lineBreaks->findData(int(format.LineBreaks)));
}

TSaveFormat ChosenSaveFormat(const QFileDialog &dialog)
{
    const auto *encodings = dialog.findChild<QComboBox *>(EncodingChoiceName);
    const auto *lineBreaks = dialog.findChild<QComboBox *>(LineBreaksChoiceName);
    TSaveFormat format;
    format.Encoding.kind = TEncoding::Kind(encodings->currentData(Qt::UserRole + 1).toInt());
    format.Encoding.Codeset = encodings->currentData().toString();
    format.LineBreaks = TLineBreaks(lineBreaks->currentData().toInt());
    return format;
}
