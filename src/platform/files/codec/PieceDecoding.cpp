#include "platform/files/codec/PieceDecoding.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/mman.h>

#include "platform/files/Checksum.h"
#include "platform/Exceptions.h"
#include "platform/files/PageWarmer.h"
#include "platform/Utf8.h"
#include "platform/files/Encoding.h"
#include "platform/files/TextFile.h"
#include "platform/files/codec/ByteEscapes.h"
#include "platform/files/codec/CodePage.h"
#include "platform/files/codec/Detect.h"
#include "platform/progress/Progress.h"

namespace {

const QString CapacityMessage = QStringLiteral("Text exceeds memo capacity");

// ---------------------------------------------------------------------------
// Decoders of the encodings without a code page

// A run of valid UTF-8; a signature inside the text is text and stays.
void AppendValidUtf8(QString &text, QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text += decoder.decode(bytes);
}

// The bytes of the piece up to a character its end cuts short: a lead byte
// among the last three whose sequence needs bytes beyond the piece.
qsizetype CompleteUtf8Length(QByteArrayView piece)
{
    const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
    const qsizetype n = piece.size();
    for (qsizetype i = n - 1; i >= 0 && i >= n - 3; --i) {
        if ((p[i] & 0xC0) == 0x80)
            continue;
        const qsizetype length = p[i] >= 0xF0 ? 4 : p[i] >= 0xE0 ? 3 : p[i] >= 0xC0 ? 2 : 1;
        return i + length > n ? i : n;
    }
    return n;
}

class TUtf8Decoder : public TCodePageDecoder {
public:
    qsizetype Decode(QByteArrayView piece, bool last, QString &text) override
    {
        const QByteArrayView bytes = piece.first(last ? piece.size() : CompleteUtf8Length(piece));
        // Most files are valid: one pass through Qt, straight into the text.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const qsizetype used = text.size();
        text.resize(used + decoder.requiredSpace(bytes.size()));
        const QChar *end = decoder.appendToBuffer(text.data() + used, bytes);
        text.truncate(end - text.constData());
        if (decoder.hasError()) {
            text.truncate(used);
            AppendWithEscapes(bytes, text);
        }
        return bytes.size();
    }

private:
    void AppendWithEscapes(QByteArrayView bytes, QString &text)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        const qsizetype size = bytes.size();
        qsizetype runStart = 0;
        for (qsizetype i = 0; i < size;) {
            if (const int length = ValidUtf8SequenceLength(p + i, size - i)) {
                i += length;
                continue;
            }
            AppendValidUtf8(text, bytes.sliced(runStart, i - runStart));
            text += QChar(EscapeOfByte(p[i]));
            ++Escaped;
            runStart = ++i;
        }
        AppendValidUtf8(text, bytes.sliced(runStart));
    }
};

// A lone surrogate is kept as its two bytes, a last odd byte as itself. A
// piece's odd byte, and a high surrogate at its end, wait for the next.
class TUtf16Decoder : public TCodePageDecoder {
public:
    explicit TUtf16Decoder(bool bigEndian) : FBigEndian(bigEndian) {}
    qsizetype Decode(QByteArrayView piece, bool last, QString &text) override
    {
        const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
        const bool bigEndian = FBigEndian;
        const auto unitAt = [p, bigEndian](qsizetype i) {
            return bigEndian ? char16_t(p[2 * i] << 8 | p[2 * i + 1]) : char16_t(p[2 * i + 1] << 8 | p[2 * i]);
        };
        qsizetype units = piece.size() / 2;
        if (!last && units > 0 && QChar::isHighSurrogate(unitAt(units - 1)))
            --units;
        const qsizetype used = text.size();
        text.resize(used + piece.size()); // at most one code unit per byte
        char16_t *start = reinterpret_cast<char16_t *>(text.data());
        char16_t *out = start + used;
        for (qsizetype i = 0; i < units; ++i) {
            const char16_t unit = unitAt(i);
            if (!QChar::isSurrogate(unit)) { // most of them
                *out++ = unit;
            } else if (QChar::isHighSurrogate(unit) && i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
                *out++ = unit;
                *out++ = unitAt(++i);
            } else {
                *out++ = EscapeOfByte(p[2 * i]);
                *out++ = EscapeOfByte(p[2 * i + 1]);
                Escaped += 2;
            }
        }
        qsizetype decoded = 2 * units;
        if (last && piece.size() % 2 != 0) {
            *out++ = EscapeOfByte(p[decoded++]);
            ++Escaped;
        }
        text.truncate(out - start);
        return decoded;
    }

private:
    bool FBigEndian;
};

// A code page the system does not know keeps ASCII and escapes the rest.
class TAsciiDecoder : public TCodePageDecoder {
public:
    qsizetype Decode(QByteArrayView piece, bool, QString &text) override
    {
        const qsizetype used = text.size();
        text.resize(used + piece.size());
        char16_t *out = reinterpret_cast<char16_t *>(text.data()) + used;
        for (const char c : piece) {
            const auto byte = static_cast<unsigned char>(c);
            Escaped += byte >= 0x80;
            *out++ = byte >= 0x80 ? EscapeOfByte(byte) : char16_t(byte);
        }
        return piece.size();
    }
};

std::unique_ptr<TCodePageDecoder> DecoderOf(const TEncoding &encoding)
{
    if (IsUtf8Encoding(encoding))
        return std::make_unique<TUtf8Decoder>();
    if (IsUtf16Encoding(encoding))
        return std::make_unique<TUtf16Decoder>(IsBigEndianUtf16(encoding));
    if (const TCodePage *page = CodePageOf(encoding.Codeset))
        return page->PieceDecoder();
    return std::make_unique<TAsciiDecoder>();
}

// ---------------------------------------------------------------------------
// The text as it grows

// Every CR LF, lone LF and lone CR becomes CR LF, in place as each piece is
// added: a CR at the end waits for the next piece, which may start with its
// LF. Counts the breaks for the file's dominant convention.
class TTextSink {
public:
    // Collects the line starts when lineStarts is given.
    TTextSink(qint64 expectedUnits, std::vector<std::uint32_t> *lineStarts) : FLineStarts(lineStarts)
    {
        FText.reserve(qsizetype(expectedUnits));
        char *room = reinterpret_cast<char *>(FText.data());
        FWarmer.emplace(room, room + FText.capacity() * qsizetype(sizeof(QChar)));
    }
    // The text, for a decoder to append to.
    QString &Text() { return FText; }
    // Makes the room for the next units of a large text before they are
    // written: one call instead of a page fault for every page, which on a
    // virtual machine costs more than decoding the page's text; and takes
    // that room from the page warmer.
    void MakeRoom(qsizetype units);
    qint64 Length() const { return FDiscardedUnits + FText.size(); }
    void Settle(bool last);
    // Counting goes on without keeping the text, for a reading that has
    // passed the capacity but whose counts still choose the encoding.
    void Discard();
    // Lets the settled units go, counted, for a reading that only counts;
    // Length() goes on counting them.
    void DiscardSettled();
    qsizetype MultiByteCharacters() const;
    TLineBreaks LineBreaks() const
    {
        if (FLoneLfs > FCrLfs + FLoneCrs)
            return TLineBreaks::Lf;
        return FLoneCrs > FCrLfs + FLoneLfs ? TLineBreaks::Cr : TLineBreaks::CrLf;
    }
    quint32 Crc() const { return FCrc.Value(); }
    QString Take();

private:
    QString FText;
    std::vector<std::uint32_t> *FLineStarts;
    qsizetype FSettled = 0;
    qint64 FDiscardedUnits = 0;
    qsizetype FDiscardedMultiByte = 0;
    qsizetype FCrLfs = 0;
    qsizetype FLoneCrs = 0;
    qsizetype FLoneLfs = 0;
    TCrc32 FCrc;
    // Last, so that it is stopped before the text goes.
    std::optional<TPageWarmer> FWarmer;
};

void TTextSink::MakeRoom(qsizetype units)
{
    // A few more for the decoder's own reckoning of the room it needs.
    constexpr qsizetype Spare = 16;
    if (FText.size() + units + Spare > FText.capacity())
        // The text may move, and the warmer must not write where it was.
        FWarmer->Stop();
    else
        FWarmer->Claim(reinterpret_cast<const char *>(FText.constData() + FText.size() + units + Spare));
    constexpr quintptr Page = 4096;
    constexpr qsizetype SmallestRange = 64 << 10;
    const auto address = [this](qsizetype unit) { return reinterpret_cast<quintptr>(FText.constData() + unit); };
    const quintptr begin = (address(FText.size()) + Page - 1) & ~(Page - 1);
    const quintptr end = address(std::min(FText.size() + units, FText.capacity())) & ~(Page - 1);
    if (end > begin && qsizetype(end - begin) >= SmallestRange)
        ::madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
}

// Whether any of the four units at p is below 14 (CR is 13): a unit below
// 0x8000 less 14 borrows its top bit, which the unit itself does not have.
bool HasUnitBelow14(const char16_t *p)
{
    quint64 units;
    std::memcpy(&units, p, sizeof units);
    return ((units - 0x000E000E000E000Eull) & ~units & 0x8000800080008000ull) != 0;
}

void TTextSink::Settle(bool last)
{
    qsizetype end = FText.size();
    char16_t *units = reinterpret_cast<char16_t *>(FText.data());
    if (!last && end > FSettled && units[end - 1] == u'\r')
        --end;
    // The unit before the unsettled ones is never a CR: a settled text ends
    // with the LF of a CR LF or with no line break at all. A line starts
    // after every break, two units on from where the break will begin.
    qsizetype lone = 0;
    for (qsizetype i = FSettled; i < end; ++i) {
        while (i + 4 <= end && !HasUnitBelow14(units + i))
            i += 4;
        if (i == end || units[i] > u'\r')
            continue;
        const bool crLf = units[i] == u'\r' && i + 1 < end && units[i + 1] == u'\n';
        if (!crLf && units[i] != u'\r' && units[i] != u'\n')
            continue;
        if (FLineStarts)
            FLineStarts->push_back(std::uint32_t(i + lone + 2));
        if (crLf) {
            ++FCrLfs;
            ++i;
        } else {
            ++(units[i] == u'\r' ? FLoneCrs : FLoneLfs);
            ++lone;
        }
    }
    if (lone > 0) {
        const qsizetype held = FText.size() - end;
        FText.resize(FText.size() + lone);
        units = reinterpret_cast<char16_t *>(FText.data());
        std::memmove(units + end + lone, units + end, size_t(held) * sizeof(char16_t));
        // From the back, so that every unit is moved once; the unit after
        // the one moved may already be overwritten, so it is remembered.
        char16_t *out = units + end + lone;
        char16_t after = 0;
        for (qsizetype i = end - 1; i >= FSettled; --i) {
            const char16_t c = units[i];
            const bool loneCr = c == u'\r' && after != u'\n';
            const bool loneLf = c == u'\n' && (i == FSettled || units[i - 1] != u'\r');
            if (loneCr || loneLf) {
                *--out = u'\n';
                *--out = u'\r';
            } else {
                *--out = c;
            }
            after = c;
        }
        end += lone;
    }
    FCrc.AddUnits(QStringView(FText).sliced(FSettled, end - FSettled));
    FSettled = end;
}

// A character of more than one byte in UTF-8 is a code unit from U+0080 on
// that is no low surrogate; the escapes of undecodable bytes are low
// surrogates.
qsizetype MultiByteCharactersIn(QStringView text)
{
    qsizetype count = 0;
    for (const QChar c : text)
        count += c.unicode() >= 0x80 && !c.isLowSurrogate();
    return count;
}

void TTextSink::Discard()
{
    FWarmer->Stop();
    FDiscardedMultiByte += MultiByteCharactersIn(FText);
    if (FLineStarts)
        *FLineStarts = {};
    FText.clear();
    FText.squeeze();
    FSettled = 0;
}

void TTextSink::DiscardSettled()
{
    FDiscardedMultiByte += MultiByteCharactersIn(QStringView(FText).first(FSettled));
    FDiscardedUnits += FSettled;
    // Moved down in place, so that the room reserved stays where it is.
    const qsizetype held = FText.size() - FSettled;
    char16_t *units = reinterpret_cast<char16_t *>(FText.data());
    std::memmove(units, units + FSettled, size_t(held) * sizeof(char16_t));
    FText.resize(held);
    FSettled = 0;
}

qsizetype TTextSink::MultiByteCharacters() const
{
    return FDiscardedMultiByte + MultiByteCharactersIn(FText);
}

QString TTextSink::Take()
{
    // Gives back the room reserved beyond the text; a large block shrinks
    // where it lies.
    FWarmer->Stop();
    FText.squeeze();
    return std::exchange(FText, QString());
}

// ---------------------------------------------------------------------------
// Readings

// One reading of the source in one encoding.
struct TReading {
    QString Text;
    std::vector<std::uint32_t> LineStarts;
    TLineBreaks LineBreaks = TLineBreaks::CrLf;
    qsizetype Escaped = 0;
    // Counted only with bytes escaped: only then can it change the choice
    // of the encoding, and counting takes a pass through all of the text.
    qsizetype MultiByteCharacters = 0;
    quint32 Crc = 0;
    bool PassedCapacity = false;
};

// Whether a reading that has passed the capacity is certainly refused,
// from what it has counted and the bytes still to come.
using TRefusal = std::function<bool(qsizetype escaped, qsizetype multiByte, qint64 bytesLeft)>;

// How a source is read: up to which length of text, in pieces of which
// length, and whether the line starts are counted on the way.
struct TReadOptions {
    qint64 Capacity;
    qsizetype PieceLength;
    std::vector<std::uint32_t> *LineStarts;
};

// A reading keeps the text, or only counts it.
enum class TKeep { Text, Counts };

// The room of a large file's line index, reserved from the lines of its first
// piece and a tenth more, so that it is not copied at every doubling as it
// grows; no more than a line for every byte.
void ReserveLineStarts(std::vector<std::uint32_t> &lineStarts, qint64 read, qint64 size)
{
    if (lineStarts.empty() || read >= size)
        return;
    const double perByte = double(lineStarts.size()) / double(read);
    lineStarts.reserve(size_t(std::min<double>(double(size) + 1, perByte * double(size) * 1.1)));
}

// Reads the whole source from its first byte, the first `skip` bytes (a
// signature) left out. The bytes a piece's decoder leaves (at most a few)
// go before the next piece.
TReading Read(const TByteSource &source, qsizetype skip, TCodePageDecoder &decoder, const TReadOptions &options,
              const TRefusal &refused, TKeep keep)
{
    source.Rewind();
    // A small text is read in one small piece; the size is only a hint.
    const qsizetype pieceLength =
        qsizetype(std::min<qint64>(options.PieceLength, std::max<qint64>(source.Size + 1, 1 << 16)));
    constexpr qsizetype CarryRoom = 8;
    QByteArray buffer(pieceLength + CarryRoom, Qt::Uninitialized);
    TReading reading;
    const bool keepsText = keep == TKeep::Text;
    // Counting needs the room of one piece's units and what a piece leaves.
    TTextSink sink(keepsText ? std::min(source.Size, options.Capacity + 1) : 2 * qint64(pieceLength) + 64,
                   keepsText && options.LineStarts ? &reading.LineStarts : nullptr);
    qint64 read = 0;
    qsizetype carried = 0;
    for (bool last = false; !last;) {
        TProgress::Step(read, source.Size);
        const qsizetype got = source.Read(buffer.data() + carried, pieceLength);
        last = got == 0;
        read += got;
        qsizetype begin = std::min<qsizetype>(skip, carried + got);
        skip -= begin;
        const qsizetype available = carried + got - begin;
        // At most two units for a byte: a byte of its own and a CR added.
        sink.MakeRoom(2 * available);
        const qsizetype decoded = decoder.Decode(QByteArrayView(buffer.constData() + begin, available), last,
                                                 sink.Text());
        carried = available - decoded;
        std::memmove(buffer.data(), buffer.constData() + begin + decoded, size_t(carried));
        if (!reading.PassedCapacity) {
            sink.Settle(last);
            if (read == got)
                ReserveLineStarts(reading.LineStarts, read, source.Size);
            if (!keepsText)
                sink.DiscardSettled();
            if (sink.Length() <= options.Capacity)
                continue;
            reading.PassedCapacity = true;
        }
        sink.Discard();
        if (refused(decoder.Escaped, sink.MultiByteCharacters(), std::max<qint64>(0, source.Size - read)))
            throw EOutOfResources(CapacityMessage);
    }
    reading.Escaped = decoder.Escaped;
    if (reading.Escaped > 0)
        reading.MultiByteCharacters = sink.MultiByteCharacters();
    reading.LineBreaks = sink.LineBreaks();
    reading.Crc = sink.Crc();
    reading.Text = sink.Take();
    return reading;
}

const TRefusal AlwaysRefused = [](qsizetype, qsizetype, qint64) { return true; };

// Whether the source's bytes alone may give more units than the capacity.
// A smaller file passes it only through its lone line breaks (each becomes
// two units) or the rare one-byte codes of two units: it is read once,
// keeping its text, and refused where it passes.
bool MayPassCapacity(const TByteSource &source, qint64 capacity)
{
    return source.Size > capacity;
}

// A file larger than the capacity is first counted, keeping nothing, so that
// one too large is refused at the cost of reading it, never of holding a text
// of the capacity's size; one that fits (a Chinese text of three bytes a
// character) is then read again.
TReading ReadIn(const TEncoding &encoding, const TByteSource &source, qsizetype skip, const TReadOptions &options,
                const TRefusal &refused = AlwaysRefused)
{
    if (MayPassCapacity(source, options.Capacity)) {
        TReading counted = Read(source, skip, *DecoderOf(encoding), options, refused, TKeep::Counts);
        if (counted.PassedCapacity)
            return counted;
    }
    return Read(source, skip, *DecoderOf(encoding), options, refused, TKeep::Text);
}

// The reading chosen, its line starts given to the caller who asked.
TDecodedText Decoded(TReading reading, const TEncoding &encoding, const TReadOptions &options)
{
    if (reading.PassedCapacity)
        throw EOutOfResources(CapacityMessage);
    if (options.LineStarts)
        *options.LineStarts = std::move(reading.LineStarts);
    return {std::move(reading.Text), encoding, reading.LineBreaks, reading.Escaped, reading.Crc};
}

// The bytes from the first one beyond ASCII on, for a file whose first bytes
// were all ASCII or UTF-8.
QByteArray SampleBeyondAscii(const TByteSource &source)
{
    source.Rewind();
    QByteArray sample;
    QByteArray piece(TextPieceLength, Qt::Uninitialized);
    while (sample.size() < DetectionSampleLength) {
        const qsizetype got = source.Read(piece.data(), piece.size());
        if (got == 0)
            break;
        qsizetype from = 0;
        while (sample.isEmpty() && from < got && static_cast<unsigned char>(piece[from]) < 0x80)
            ++from;
        sample += QByteArrayView(piece).sliced(from, std::min(got - from, DetectionSampleLength - sample.size()));
    }
    return sample;
}

// A file without signature in a UTF-8 code page is read once: in the legacy
// code page its first bytes are written in (Detect.h), or as UTF-8. A file
// whose later bytes stop being UTF-8 (after a long ASCII start) is read again
// in the code page of the bytes from where it stops being ASCII when fewer of
// its bytes are undecodable there; a file with more valid UTF-8 characters of
// several bytes than stray bytes stays UTF-8. A reading that passes the
// capacity goes on counting while the other may still be chosen; a file that
// is valid UTF-8 up to the capacity is taken for UTF-8 and refused.
TDecodedText DecodeUnsigned(const TByteSource &source, QByteArrayView sample, const TEncoding &ansi,
                            const QString &legacyCodeset, const TReadOptions &options)
{
    if (const QString codeset = LegacyCodesetOf(sample, legacyCodeset); !codeset.isEmpty()) {
        const TEncoding legacy = TEncoding::AnsiOf(codeset);
        return Decoded(ReadIn(legacy, source, 0, options), legacy, options);
    }
    const TRefusal staysUtf8 = [&](qsizetype escaped, qsizetype multiByte, qint64 bytesLeft) {
        return escaped == 0 || multiByte > escaped + bytesLeft;
    };
    TReading utf8 = ReadIn(ansi, source, 0, options, staysUtf8);
    if (utf8.Escaped == 0 || utf8.MultiByteCharacters > utf8.Escaped)
        return Decoded(std::move(utf8), ansi, options);
    const QString codeset = LegacyCodesetOf(SampleBeyondAscii(source), legacyCodeset);
    if (codeset.isEmpty())
        return Decoded(std::move(utf8), ansi, options);
    const TEncoding legacy = TEncoding::AnsiOf(codeset);
    TReading inLegacy = ReadIn(legacy, source, 0, options, [](qsizetype, qsizetype, qint64) { return false; });
    if (inLegacy.Escaped >= utf8.Escaped)
        return Decoded(std::move(utf8), ansi, options);
    return Decoded(std::move(inLegacy), legacy, options);
}

// The first bytes, for the signature and the guess of the encoding.
QByteArray SampleOf(const TByteSource &source)
{
    source.Rewind();
    QByteArray sample(qsizetype(std::min<qint64>(DetectionSampleLength, source.Size + 4)), Qt::Uninitialized);
    qsizetype used = 0;
    while (used < sample.size())
        if (const qsizetype got = source.Read(sample.data() + used, sample.size() - used))
            used += got;
        else
            break;
    sample.truncate(used);
    return sample;
}

TByteSource SourceOf(TFileReader &file)
{
    return {[&file](char *buffer, qsizetype size) { return file.Read(buffer, size); }, [&file] { file.Rewind(); },
            file.Identity().Size};
}

bool StartsWithSignature(const QByteArray &head)
{
    return head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
}

} // namespace

TDecodedText DecodeTextInPieces(const TByteSource &source, const QString &ansiCodeset, const QString &legacyCodeset,
                                qint64 capacity, qsizetype pieceLength, std::vector<std::uint32_t> *lineStarts)
{
    const TReadOptions options{capacity, pieceLength, lineStarts};
    const QByteArray sample = SampleOf(source);
    const auto read = [&](TEncoding encoding, qsizetype signatureLength) {
        // Every two bytes of UTF-16 give at least one code unit.
        if (IsUtf16Encoding(encoding) && (source.Size - signatureLength) / 2 > capacity)
            throw EOutOfResources(CapacityMessage);
        return Decoded(ReadIn(encoding, source, signatureLength, options), encoding, options);
    };
    if (sample.startsWith("\xEF\xBB\xBF"))
        return read({TEncoding::UTF8, {}}, 3);
    const bool littleEndian = sample.startsWith("\xFF\xFE");
    if (littleEndian || sample.startsWith("\xFE\xFF"))
        return read({littleEndian ? TEncoding::UTF16LE : TEncoding::UTF16BE, {}}, 2);
    // Without a legacy code page nothing is guessed: a recorded encoding is
    // read as it is.
    const TEncoding ansi = TEncoding::AnsiOf(ansiCodeset);
    if (legacyCodeset.isEmpty())
        return read(ansi, 0);
    if (const std::optional<TEncoding> utf16 = Utf16ByZeroBytes(sample))
        return read(*utf16, 0);
    if (IsUtf8Encoding(ansi))
        return DecodeUnsigned(source, sample, ansi, legacyCodeset, options);
    return read(ansi, 0);
}

TDecodedFile ReadTextFile(const QString &path, qint64 capacity, const QString &ansiCodeset,
                          const QString &legacyCodeset)
{
    TFileReader file(path, MaxFileBytesForText(capacity));
    const TByteSource source = SourceOf(file);
    TDecodedFile result;
    result.Decoded = DecodeTextInPieces(source, ansiCodeset, legacyCodeset, capacity, TextPieceLength,
                                        &result.LineStarts);
    result.Identity = file.Identity();
    return result;
}

TDecodedFile ReadTextFileIn(const QString &path, qint64 capacity, const TEncoding &encoding)
{
    TFileReader file(path, MaxFileBytesForText(capacity));
    const TByteSource source = SourceOf(file);
    TDecodedFile result;
    if (StartsWithSignature(SampleOf(source))) {
        result.Decoded = DecodeTextInPieces(source, encoding.Codeset, {}, capacity, TextPieceLength, &result.LineStarts);
    } else {
        const TReadOptions options{capacity, TextPieceLength, &result.LineStarts};
        result.Decoded = Decoded(ReadIn(encoding, source, 0, options), encoding, options);
    }
    result.Identity = file.Identity();
    return result;
}
