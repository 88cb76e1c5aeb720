/*
 * Gives texts, Qt's translations and errno reasons in the interface language, chosen from the
 * user's default UI language. Every public function goes through IsChineseInterface, so each call
 * checks the language again. SystemErrorReason looks for a reason in three places, in order: the
 * fixed Chinese table, the C library's wording in a Chinese locale, and its wording in the "C"
 * locale. Each locale is made once per process and kept in a function-local static.
 */
#include "platform/Translations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <cerrno>
#include <cstring>
#include <locale.h>

#include "platform/System.h"

namespace {

constexpr unsigned short ChineseLanguage = 2052;

// glibc's own Chinese wording for the errors a file can meet.
const QHash<int, QString> &ChineseReasons()
{
    static const QHash<int, QString> reasons = {
        {EPERM, QStringLiteral("不允许的操作。")},
        {ENOENT, QStringLiteral("没有那个文件或目录。")},
        {EIO, QStringLiteral("输入/输出错误。")},
        {ENXIO, QStringLiteral("没有那个设备或地址。")},
        {EAGAIN, QStringLiteral("资源暂时不可用。")},
        {ENOMEM, QStringLiteral("无法分配内存。")},
        {EACCES, QStringLiteral("权限不够。")},
        {EBUSY, QStringLiteral("设备或资源忙。")},
        {EEXIST, QStringLiteral("文件已存在。")},
        {EXDEV, QStringLiteral("无效的跨设备链接。")},
        {ENODEV, QStringLiteral("没有那个设备。")},
        {ENOTDIR, QStringLiteral("不是目录。")},
        {EISDIR, QStringLiteral("是一个目录。")},
        {EINVAL, QStringLiteral("无效的参数。")},
        {ENFILE, QStringLiteral("系统中打开的文件过多。")},
        {EMFILE, QStringLiteral("打开的文件过多。")},
        {ETXTBSY, QStringLiteral("文本文件忙。")},
        {EFBIG, QStringLiteral("文件过大。")},
        {ENOSPC, QStringLiteral("设备上没有空间。")},
        {EROFS, QStringLiteral("只读文件系统。")},
        {ENAMETOOLONG, QStringLiteral("文件名过长。")},
        {ELOOP, QStringLiteral("符号连接的层数过多。")},
        {EOVERFLOW, QStringLiteral("对已定义的数据类型来说值过大。")},
        {EILSEQ, QStringLiteral("无效或不完整的多字节字符或宽字符。")},
        {ESTALE, QStringLiteral("失效的文件句柄。")},
        {EDQUOT, QStringLiteral("超出磁盘限额。")},
    };
    return reasons;
}

// The C library's wording whatever the process's locale: the interface
// language, not LC_MESSAGES, decides the language of a message.
QString EnglishReason(int error)
{
    // Made once and never freed; strerror_l reads in this locale, so setlocale calls elsewhere
    // cannot change the language of the result.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return QString::fromLocal8Bit(strerror_l(error, cLocale));
}

// An error without a wording of ours reads as the C library's Chinese text
// where its translations are installed, else as its English one: always a
// sentence, never a bare number.
QString ChineseLibraryReason(int error)
{
    // newlocale returns null when zh_CN.UTF-8 is not installed, and the English wording is used
    // instead.
    static const locale_t chineseLocale = newlocale(LC_ALL_MASK, "zh_CN.UTF-8", locale_t(nullptr));
    if (chineseLocale) {
        // The locale is UTF-8 by name, so its bytes are decoded as UTF-8 rather than in the
        // process's own encoding.
        const QString reason = QString::fromUtf8(strerror_l(error, chineseLocale));
        // Without installed translations the Chinese locale yields the English text, so equal
        // wordings mean no Chinese one exists.
        if (reason != EnglishReason(error))
            return reason;
    }
    return EnglishReason(error);
}

} // namespace

bool IsChineseInterface()
{
    return GetUserDefaultUILanguage() == ChineseLanguage;
}

QString InInterfaceLanguage(const QString &chinese, const QString &english)
{
    return IsChineseInterface() ? chinese : english;
}

QTranslator *InstallQtTranslations(QObject *owner)
{
    if (!IsChineseInterface())
        return nullptr;
    auto *translator = new QTranslator(owner);
    // The translator is deleted when loading or installing fails, so owner never keeps an unused
    // child and the caller gets null.
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

QString SystemErrorReason(int error)
{
    // Zero means no errno was recorded: a fixed sentence stands in place of the C library's text
    // for 0.
    if (error == 0)
        return InInterfaceLanguage(QStringLiteral("未知错误。"), QStringLiteral("Unknown error"));
    if (!IsChineseInterface())
        return EnglishReason(error);
    // The table's wording comes before the library's own Chinese text.
    if (const auto found = ChineseReasons().find(error); found != ChineseReasons().end())
        return *found;
    return ChineseLibraryReason(error);
}

const char16_t *const ApplicationTitle = u"Scrivane";
