#pragma once

// A new snapshot of the recovery record, written once and read only after a
// crash. It may be a hundred megabytes or more, so it goes to the disk
// directly (O_DIRECT) in large aligned blocks where the file system allows:
// it then neither takes page-cache memory the system must first find nor
// makes the sync copy it to the disk afterwards. Only its unaligned end goes
// through the page cache.

#include <QByteArrayView>
#include <memory>

class TDirectFile {
public:
    TDirectFile();
    ~TDirectFile();
    TDirectFile(const TDirectFile &) = delete;
    TDirectFile &operator=(const TDirectFile &) = delete;

    // Creates the file, or empties it; false with errno set.
    bool Create(const char *name);
    bool IsOpen() const { return FFile >= 0; }
    // False with errno set.
    bool Append(QByteArrayView bytes);
    // Writes what is held back; the descriptor then stands at the file's
    // end, for appending through the page cache. False with errno set.
    bool Finish();
    int Descriptor() const { return FFile; }
    // The descriptor, once finished, for the caller to keep and close.
    int Release();
    void Close();

private:
    bool WriteBlocks();
    bool WriteAt(int fd, const char *bytes, qint64 length, qint64 offset);

    int FFile = -1;
    int FDirect = -1;
    struct TFree {
        void operator()(char *p) const;
    };
    std::unique_ptr<char, TFree> FHeld;
    qint64 FHeldLength = 0;
    qint64 FWritten = 0;
};
