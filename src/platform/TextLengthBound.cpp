#include "platform/TextLengthBound.h"

#include <algorithm>
#include <memory>

#include "platform/Exceptions.h"

namespace {

bool StartsWith(QByteArrayView bytes, QByteArrayView signature)
{
    return bytes.size() >= signature.size() && bytes.first(signature.size()) == signature;
}

} // namespace

qint64 TTextLengthBound::Count(QByteArrayView read)
{
    if (FKind == TKind::Unknown) {
        if (read.size() < 3)
            return 0;
        if (StartsWith(read, "\xFF\xFE") || StartsWith(read, "\xFE\xFF"))
            FKind = TKind::Utf16;
        else if (StartsWith(read, "\xEF\xBB\xBF"))
            FKind = TKind::Utf8Signature;
        else
            FKind = TKind::Other;
        FCounted = FKind == TKind::Utf8Signature ? 3 : 0;
    }
    // Two bytes give at least one unit of UTF-16.
    if (FKind == TKind::Utf16)
        return (read.size() - 2) / 2;
    const auto *bytes = reinterpret_cast<const unsigned char *>(read.data());
    for (qsizetype i = FCounted; i < read.size(); ++i) {
        const unsigned char b = bytes[i];
        if (FKind == TKind::Utf8Signature) {
            // Every character, and every byte that does not decode, starts
            // with a byte that is no continuation byte.
            FUnits += b < 0x80 || b > 0xBF;
        } else {
            // In UTF-8 and in every code page a text may be read in, a byte
            // after 0x80 may be half of a character, but an ASCII byte after
            // an ASCII byte is a character of its own.
            FUnits += b < 0x80 && FAfterAscii;
            FAfterAscii = b < 0x80;
        }
    }
    FCounted = read.size();
    // The densest code page, GB18030, needs four bytes for a unit.
    return FKind == TKind::Other ? std::max(FUnits, qint64(read.size() / 4)) : FUnits;
}

std::function<void(QByteArrayView read)> TextCapacityCheck(qint64 capacity)
{
    return [capacity, bound = std::make_shared<TTextLengthBound>()](QByteArrayView read) {
        if (bound->Count(read) > capacity)
            throw EOutOfResources(QStringLiteral("Text exceeds memo capacity"));
    };
}
