/*
 * Asks the user before text is written in an encoding that cannot hold it, in the interface
 * language, using an OK/Cancel warning box titled with the application title. Both questions go
 * through ConfirmOrAbort: Cancel calls Abort so nothing after it runs, and OK returns normally.
 */
#include "platform/widgets/Utf8Instead.h"

#include "platform/widgets/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Exceptions.h"
#include "platform/System.h"
#include "platform/Translations.h"

namespace {

// OK goes on; Cancel stops the write and whatever command asked for it.
void ConfirmOrAbort(QWidget *owner, const QString &question)
{
    // Any result other than IDOK counts as Cancel.
    if (Dialogs().MessageBox(owner, question, QString::fromUtf16(ApplicationTitle), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        Abort();
}

} // namespace

TEncoding ConfirmUtf8Instead(QWidget *owner, const TEncoding &encoding)
{
    ConfirmOrAbort(owner, InInterfaceLanguage(QStringLiteral("文本中有 %1 编码无法保存的字符。\r\n要改用 UTF-8 编码保存吗？"),
                                              QStringLiteral("The text holds characters that %1 cannot hold.\r\n"
                                                             "Do you want to save it as UTF-8 instead?"))
                              .arg(encoding.DisplayName()));
    // The encoding returned comes from Utf8InsteadOf with the system code set; it does not depend
    // on the encoding named in the question.
    return Utf8InsteadOf(AnsiCodeset());
}

void ConfirmKeptBytesAsReplacement(QWidget *owner, const TEncoding &original, const TEncoding &encoding)
{
    ConfirmOrAbort(owner,
                   InInterfaceLanguage(QStringLiteral("文本中有无法按 %1 编码读取的字节，%2 编码无法保存它们。\r\n"
                                                      "要改用替代符号 \uFFFD 保存它们吗？"),
                                       QStringLiteral("The text holds bytes that cannot be read as %1; %2 cannot hold them.\r\n"
                                                      "Do you want to save them as \uFFFD instead?"))
                       .arg(original.DisplayName(), encoding.DisplayName()));
}
