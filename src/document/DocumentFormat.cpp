// The first status panel: the encoding and line breaks a save will use, so
// that a wrong guess on load is seen before it is written back.
#include "document/DocumentFormat.h"

#include "app/Scrivane.h"
#include "platform/System.h"
#include "platform/Translations.h"

namespace {

// A signature is named, since the same encoding without one is a different
// file (UTF-8 with and without a signature, UTF-16 recognised by its zero
// bytes and UTF-16 with a signature).
QString EncodingText(const TEncoding &encoding)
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
    // A document never loaded is written in the system's code page.
    return encoding.Codeset.isEmpty() ? AnsiCodeset() : encoding.Codeset;
}

QString LineBreaksText(TLineBreaks lineBreaks)
{
    if (lineBreaks == TLineBreaks::Lf)
        return InInterfaceLanguage(QStringLiteral("Unix 换行 (LF)"), QStringLiteral("Unix (LF)"));
    return InInterfaceLanguage(QStringLiteral("Windows 换行 (CR LF)"), QStringLiteral("Windows (CR LF)"));
}

} // namespace

QString DocumentFormatText(const TEncoding &encoding, TLineBreaks lineBreaks)
{
    return QStringLiteral("%1 | %2").arg(EncodingText(encoding), LineBreaksText(lineBreaks));
}

void TScrivaneForm::ShowDocumentFormat()
{
    StatusBar1->SetPanelText(0, DocumentFormatText(Memo1->Lines.Encoding(), Memo1->Lines.LineBreaks()));
}
