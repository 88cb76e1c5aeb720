#include "platform/widgets/Utf8Instead.h"

#include "platform/widgets/Dialogs.h"
#include "platform/Dispatch.h"
#include "platform/Exceptions.h"
#include "platform/System.h"
#include "platform/Translations.h"

TEncoding ConfirmUtf8Instead(QWidget *owner, const TEncoding &encoding)
{
    const QString question =
        InInterfaceLanguage(QStringLiteral("文本中有 %1 编码无法保存的字符。\r\n要改用 UTF-8 编码保存吗？"),
                            QStringLiteral("The text holds characters that %1 cannot hold.\r\n"
                                           "Do you want to save it as UTF-8 instead?"))
            .arg(encoding.DisplayName());
    if (Dialogs().MessageBox(owner, question, QString::fromUtf16(ApplicationTitle), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        Abort();
    return Utf8InsteadOf(AnsiCodeset());
}
