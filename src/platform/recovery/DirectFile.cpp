#include "platform/recovery/DirectFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <utility>
#include <unistd.h>

namespace {

// O_DIRECT needs the memory, the offset and the length aligned to the
// device's logical block, which is 4096 bytes at most on the disks met.
constexpr qint64 Alignment = 4096;
constexpr qint64 HeldCapacity = qint64(4) << 20;

} // namespace

void TDirectFile::TFree::operator()(char *p) const
{
    std::free(p);
}

TDirectFile::TDirectFile() = default;

TDirectFile::~TDirectFile()
{
    Close();
}

bool TDirectFile::Create(const char *name)
{
    Close();
    FFile = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
    if (FFile < 0)
        return false;
    // Where the file system cannot write directly, blocks go through the
    // page cache like the rest.
    FDirect = ::open(name, O_WRONLY | O_DIRECT | O_CLOEXEC | O_NOCTTY);
    if (!FHeld)
        FHeld.reset(static_cast<char *>(std::aligned_alloc(Alignment, HeldCapacity)));
    if (!FHeld) {
        Close();
        errno = ENOMEM;
        return false;
    }
    FHeldLength = 0;
    FWritten = 0;
    return true;
}

bool TDirectFile::Append(QByteArrayView bytes)
{
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const qint64 taken = std::min(left, HeldCapacity - FHeldLength);
        std::memcpy(FHeld.get() + FHeldLength, data, size_t(taken));
        FHeldLength += taken;
        data += taken;
        left -= taken;
        if (FHeldLength == HeldCapacity && !WriteBlocks())
            return false;
    }
    return true;
}

bool TDirectFile::Finish()
{
    if (!WriteBlocks() || !WriteAt(FFile, FHeld.get(), FHeldLength, FWritten))
        return false;
    FWritten += FHeldLength;
    FHeldLength = 0;
    return ::lseek(FFile, 0, SEEK_END) >= 0;
}

int TDirectFile::Release()
{
    if (FDirect >= 0)
        ::close(FDirect);
    FDirect = -1;
    return std::exchange(FFile, -1);
}

void TDirectFile::Close()
{
    if (FFile >= 0)
        ::close(Release());
}

// The whole blocks held, at the end of what is written; the rest waits.
bool TDirectFile::WriteBlocks()
{
    const qint64 blocks = FHeldLength & ~(Alignment - 1);
    if (blocks == 0)
        return true;
    if (FDirect >= 0 && !WriteAt(FDirect, FHeld.get(), blocks, FWritten)) {
        if (errno != EINVAL)
            return false;
        // The device wants a larger alignment: the page cache it is.
        ::close(FDirect);
        FDirect = -1;
    }
    if (FDirect < 0 && !WriteAt(FFile, FHeld.get(), blocks, FWritten))
        return false;
    FWritten += blocks;
    FHeldLength -= blocks;
    std::memmove(FHeld.get(), FHeld.get() + blocks, size_t(FHeldLength));
    return true;
}

bool TDirectFile::WriteAt(int fd, const char *bytes, qint64 length, qint64 offset)
{
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, bytes, size_t(length), offset);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes += written;
        length -= written;
        offset += written;
    }
    return true;
}
