/*
 * Converts file names between the system's byte form and QString without losing bytes that are not
 * valid UTF-8. Each such byte becomes a lone surrogate in U+DC80..U+DCFF, and NativeFileName turns
 * it back. URL, drop and command-line names all pass through FileNameFromNative, and
 * NativeFileName gives the bytes handed to system calls such as stat.
 */
#include "platform/FileNames.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Utf8.h"

namespace {

// "link/.." is the folder above the link's target, not the folder holding
// the link: a folder part with ".." in it is resolved by the system where
// it exists, so the name is that of the file the system would open.
QByteArray WithFolderResolved(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray folder = name.left(slash + 1);
    // Only a folder part with a ".." component is resolved; when realpath fails, for example
    // because the folder is missing, the name is kept as given.
    if (!folder.split('/').contains(".."))
        return name;
    char *real = ::realpath(folder.constData(), nullptr);
    if (!real)
        return name;
    const QByteArray resolved = QByteArray(real) + '/' + name.mid(slash + 1);
    std::free(real);
    return resolved;
}

} // namespace

QByteArray NativeFileName(const QString &fileName)
{
    const auto isEscapedByte = [](QChar c) { return c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF; };
    // With no escaped byte, the name is plain UTF-8.
    if (std::none_of(fileName.begin(), fileName.end(), isEscapedByte))
        return fileName.toUtf8();
    QByteArray name;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < fileName.size(); ++i) {
        // A low surrogate after a high one is half of a character.
        if (!isEscapedByte(fileName[i]) || (i > 0 && fileName[i - 1].isHighSurrogate()))
            continue;
        name += QStringView(fileName).mid(runStart, i - runStart).toUtf8();
        // U+DC80..U+DCFF maps back to bytes 0x80..0xFF; for example, U+DCE9 gives byte 0xE9.
        name += char(fileName[i].unicode() - 0xDC00);
        runStart = i + 1;
    }
    return name + QStringView(fileName).mid(runStart).toUtf8();
}

QString FileNameFromNative(QByteArrayView nativeName)
{
    QString name;
    const auto *p = reinterpret_cast<const unsigned char *>(nativeName.data());
    const qsizetype n = nativeName.size();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < n;) {
        const int length = ValidUtf8SequenceLength(p + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(nativeName.sliced(runStart, i - runStart));
        // Byte 0xE9 becomes U+DCE9, which NativeFileName turns back into 0xE9.
        name += QChar(char16_t(0xDC00 + p[i]));
        runStart = ++i;
    }
    return name + QString::fromUtf8(nativeName.sliced(runStart));
}

QString LocalFileOfUrl(const QUrl &url)
{
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url.toLocalFile();
    // A URL without a host is percent-decoded to raw bytes here instead of going through
    // toLocalFile, so invalid UTF-8 keeps its bytes.
    return FileNameFromNative(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QStringList LocalFilesOfDrop(const QMimeData *mime)
{
    QStringList files;
    if (mime)
        for (const QUrl &url : mime->urls())
            if (url.isLocalFile())
                files << LocalFileOfUrl(url);
    return files;
}

QString FileNameOfArgument(const char *argument)
{
    QByteArray name(argument);
    if (!name.startsWith('/')) {
        char *directory = ::getcwd(nullptr, 0);
        // If the working folder cannot be read, the name is taken relative to ".".
        name = QByteArray(directory ? directory : ".") + '/' + name;
        std::free(directory);
    }
    // cleanPath runs after realpath, so it only removes ".", doubled slashes and any ".." parts
    // left where resolution failed.
    return QDir::cleanPath(FileNameFromNative(WithFolderResolved(name)));
}

bool FileExists(const QString &fileName)
{
    struct stat status {};
    return ::stat(NativeFileName(fileName).constData(), &status) == 0;
}
