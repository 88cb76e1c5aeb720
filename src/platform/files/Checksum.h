#pragma once

// CRC-32 (the polynomial of zlib and PNG) for the recovery records: every
// entry carries one, and a snapshot or a base of a 64 MB document is 128 MB
// to check, so it folds 64 bytes a step with carry-less multiplication where
// the processor has it, and falls back to tables eight bytes a step.

#include <QByteArrayView>
#include <QStringView>

class TCrc32 {
public:
    TCrc32 &Add(QByteArrayView bytes);
    // The code units as little-endian bytes, as records store them.
    TCrc32 &AddUnits(QStringView units);
    quint32 Value() const { return ~FState; }

private:
    quint32 FState = 0xFFFFFFFFu;
};

inline quint32 Crc32(QByteArrayView bytes)
{
    return TCrc32().Add(bytes).Value();
}
