#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/FileNames.h"
#include "platform/files/Checksum.h"
#include "platform/files/DecodedText.h"

// What happened to the file at known.Path since it was read or written.
enum class TFileChange {
    None,          // the same file; none any more (a save creates it again); or not
                   // a regular file any more (a save refuses it with the reason)
    Modified,      // written or replaced by another program
    OwnerChanged,  // given to another owner
    BecameLink,    // replaced by a symbolic link
    BecameForeignLink, // replaced by a symbolic link that the kernel would not
                       // follow: another user's link in a sticky folder anyone can write to
};
TFileChange FileChangeSince(const TFileIdentity &known);
// The identity of the regular file at path now, links followed; none when
// there is none any more (removed, renamed away, or not a regular file).
// withContent adds the content's checksum, to compare with a known one.
std::optional<TFileIdentity> FileIdentityOf(const QString &path, bool withContent);

struct TFileContent {
    QByteArray Bytes;
    TFileIdentity Identity;
};
// Reads a whole regular file without ever blocking: anything else (a folder,
// a pipe, a device, a socket) raises EFOpenError with the reason. A file of
// more than maxBytes, by its size or by what it yields (/proc files report
// size 0), raises EOutOfResources "Text exceeds memo capacity" before or
// while reading. Other failures raise EFOpenError with the system's reason.
TFileContent ReadFileContent(const QString &path, qint64 maxBytes);
// A regular file opened for reading a piece at a time, refused as
// ReadFileContent refuses it before reading.
class TFileReader {
public:
    TFileReader(const QString &path, qint64 maxBytes);
    ~TFileReader();
    TFileReader(const TFileReader &) = delete;
    TFileReader &operator=(const TFileReader &) = delete;
    const TFileIdentity &Identity() const { return FIdentity; }
    // Up to size of the next bytes; 0 at the end. Raises EFOpenError.
    qsizetype Read(char *buffer, qsizetype size);
    // Back to the first byte.
    void Rewind();

private:
    int FFd = -1;
    TFileIdentity FIdentity;
    // The checksum of the bytes read so far, where the identity needs it.
    std::optional<TCrc32> FContent;
};
// The largest file whose text can fit in capacity UTF-16 code units, so that
// a larger one is refused unread. The densest encodings read: GB18030, four
// bytes for one code unit, without signature; UTF-8, three bytes for one,
// after a three-byte signature; UTF-16, two for one. A file within the bound
// is decoded and its text measured.
qint64 MaxFileBytesForText(qint64 capacity);
// ReadFileContent without a size limit, for files that are not documents.
QByteArray ReadFileBytes(const QString &path);

// Replaces a file's content with prefix (a signature) and body, keeping its
// owner, group, permissions and extended attributes (ACLs among them), and
// writing through symbolic links. The new content goes to a temporary file
// beside the target, synced and renamed over it, then the folder is synced:
// a failure leaves the old file as it was. When no temporary file can be
// made there, or the owner cannot be kept, a file that can itself be written
// is written in place, after reserving its new size so that a full disk
// fails before any old byte is overwritten. A target that exists and is not
// a regular file is refused. Raises EFCreateError with the reason; returns
// the identity of the file written.
TFileIdentity WriteFileAtomically(const QString &path, QByteArrayView prefix, QByteArrayView body);
TFileIdentity WriteFileAtomically(const QString &path, QByteArrayView bytes);

// Where the bytes of a file go, a piece at a time, in order.
using TByteSink = std::function<void(QByteArrayView bytes)>;
// A file's content made while it is written, so that it is never held whole:
// hands every piece to write in order. It may raise before or between pieces
// (a character the encoding cannot hold); it takes progress steps, which may
// cancel, only where cancellable says so.
using TPiecewiseContent = std::function<void(const TByteSink &write, bool cancellable)>;
// WriteFileAtomically with the content made while it is written. Into the
// temporary file it is made once, and any failure leaves the old file as it
// was. A file written in place has its content made twice: counted first
// (the new size reserved, and a piece that raises raising before any old
// byte is overwritten), then written without steps.
TFileIdentity WriteFileInPieces(const QString &path, const TPiecewiseContent &content);
