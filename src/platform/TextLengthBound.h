#pragma once

#include <QByteArrayView>
#include <functional>

// The fewest UTF-16 code units that the bytes of a text file read so far can
// decode to, whichever encoding the load then picks. Counted while the file
// is read, it refuses a file too large for the edit control as soon as that
// is certain, without reading the rest.
class TTextLengthBound {
public:
    // Takes all bytes read so far (each call a longer view of the same
    // bytes) and returns the bound.
    qint64 Count(QByteArrayView read);

private:
    enum class TKind { Unknown, Utf16, Utf8Signature, Other };
    TKind FKind = TKind::Unknown;
    qsizetype FCounted = 0;
    qint64 FUnits = 0;
    bool FAfterAscii = true;
};

// For ReadFileContent: raises EOutOfResources "Text exceeds memo capacity"
// once the bytes read certainly decode to more than capacity units.
std::function<void(QByteArrayView read)> TextCapacityCheck(qint64 capacity);
