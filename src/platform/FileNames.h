#pragma once

// File names as the system holds them, for everything that names a file:
// the files wing, the window's drops and the command line.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QMimeData;
class QUrl;

// File names as the system holds them: bytes, mostly UTF-8. A byte that is
// not part of valid UTF-8 is kept as the lone surrogate U+DC80..U+DCFF, so
// that such a name comes back to the same bytes (Qt's own conversion turns
// it into U+FFFD and the file can no longer be found).
QByteArray NativeFileName(const QString &fileName);
QString FileNameFromNative(QByteArrayView nativeName);
// The local file a dropped file's address names, byte for byte.
QString LocalFileOfUrl(const QUrl &url);
// The local files among what is dropped (none for null data).
QStringList LocalFilesOfDrop(const QMimeData *mime);
// The full path of a command-line argument, relative to the working folder.
QString FileNameOfArgument(const char *argument);
// Whether the file, or the file a symbolic link points to, exists.
bool FileExists(const QString &fileName);
