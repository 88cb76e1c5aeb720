/*
 * Encodes and decodes recovery records: a magic header, then framed entries, each a little-endian
 * payload length, a kind byte, the payload and a CRC-32 of kind and payload. A record starts with
 * a meta entry, then a snapshot given either as piece entries or as one base entry standing for
 * bytes held elsewhere, closed by a snapshot end entry, with edit entries after it.
 * ReadRecoveryRecord walks the entries and stops at the first that is cut short, fails its
 * checksum, comes out of order or does not parse. It then rebuilds the snapshot, asking readBase
 * for a base's text, and replays the edits on it. ReadsBackAsWritten checks a text's encoding,
 * leading U+FEFF, line breaks and surrogates, counting the breaks eight units at a time.
 */
#include "platform/recovery/RecoveryRecord.h"

#include <QtEndian>
#include <array>
#include <iterator>
#include <numeric>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/edit/TextBuffer.h"
#include "platform/files/Checksum.h"

namespace {

// Every record starts with these bytes; ReadRecoveryRecord returns an unreadable document for
// anything else.
const QByteArray Magic = QByteArrayLiteral("SCRVREC1");
// ReadMeta refuses a meta entry of any other version, which leaves the whole record unreadable.
constexpr quint16 FormatVersion = 1;
// Kind byte, then the payload's length before it and the checksum after it.
enum TEntryKind : char { MetaEntry = 'M', PieceEntry = 'P', BaseEntry = 'B', SnapshotEndEntry = 'E', EditEntry = 'D' };
// Length field, kind byte and CRC: a payload of n bytes takes n + 9 bytes in the record.
constexpr qsizetype EntryOverhead = 4 + 1 + 4;

// Builds one entry in a single buffer; the length slot is written as zeros first and filled by
// Finish once the payload size is known.
class TWriter {
public:
    explicit TWriter(char kind, qsizetype reserve = 0)
    {
        FBytes.reserve(EntryOverhead + reserve);
        FBytes.append(4, '\0');
        FBytes.append(kind);
    }
    // Appends the value little-endian whatever the host's byte order.
    template <typename T> TWriter &Number(T value)
    {
        const T little = qToLittleEndian(value);
        FBytes.append(reinterpret_cast<const char *>(&little), sizeof little);
        return *this;
    }
    // Appends UTF-16 code units as little-endian pairs with no length before them; an empty view
    // appends nothing.
    TWriter &Units(QStringView units)
    {
        if (units.isEmpty())
            return *this;
        const qsizetype at = FBytes.size();
        FBytes.resize(at + 2 * units.size());
        qToLittleEndian<quint16>(units.utf16(), units.size(), FBytes.data() + at);
        return *this;
    }
    TWriter &String(QStringView text) { return Number<quint32>(quint32(text.size())).Units(text); }
    TWriter &Encoding(const TEncoding &encoding)
    {
        return Number<quint8>(quint8(encoding.kind)).String(encoding.Codeset);
    }
    // The length counts the payload only (the size less 4 length bytes and 1 kind byte), and the
    // CRC covers kind and payload: a 24-byte payload gives length 24, a CRC over 25 bytes and a
    // 33-byte entry. Call once; the buffer is moved out.
    QByteArray Finish()
    {
        qToLittleEndian<quint32>(quint32(FBytes.size() - 5), FBytes.data());
        Number<quint32>(Crc32(QByteArrayView(FBytes).sliced(4)));
        return std::move(FBytes);
    }

private:
    QByteArray FBytes;
};

// Reads the fields of one payload; any read past its end fails the entry.
class TReader {
public:
    explicit TReader(QByteArrayView payload) : FData(payload) {}
    // Fails without moving when fewer than sizeof(T) bytes remain.
    template <typename T> bool Number(T &value)
    {
        if (FData.size() - FAt < qsizetype(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(FData.data() + FAt);
        FAt += sizeof(T);
        return true;
    }
    // The rest of the payload as code units.
    bool RestAsUnits(QString &units)
    {
        // An odd remainder cannot be whole units, so it fails the entry.
        if ((FData.size() - FAt) % 2 != 0)
            return false;
        return ReadUnits((FData.size() - FAt) / 2, units);
    }
    bool String(QString &text)
    {
        quint32 length = 0;
        // The length is checked against the bytes left before ReadUnits, which trusts its count:
        // with 10 bytes left at most 5 units pass.
        return Number(length) && qsizetype(length) <= (FData.size() - FAt) / 2 && ReadUnits(length, text);
    }
    bool Encoding(TEncoding &encoding)
    {
        quint8 kind = 0;
        // Kinds above UTF16BE are refused, so an encoding kind this code does not know fails the
        // entry.
        if (!Number(kind) || kind > TEncoding::UTF16BE)
            return false;
        encoding.kind = TEncoding::Kind(kind);
        return String(encoding.Codeset);
    }
    bool AtEnd() const { return FAt == FData.size(); }

private:
    // Unchecked: each caller has bounded count by the bytes left.
    bool ReadUnits(qsizetype count, QString &units)
    {
        units.resize(count);
        if (count > 0)
            qFromLittleEndian<quint16>(FData.data() + FAt, count, units.data());
        FAt += 2 * count;
        return true;
    }
    QByteArrayView FData;
    qsizetype FAt = 0;
};

bool ReadMeta(QByteArrayView payload, TRecordMeta &meta)
{
    TReader r(payload);
    quint16 version = 0;
    quint8 isLink = 0, lineBreaks = 0;
    quint64 device = 0, inode = 0;
    qint64 size = 0, seconds = 0, nanoseconds = 0;
    quint32 owner = 0;
    // Fields are read in the order EncodeMetaEntry writes them; trailing bytes or a line-break
    // value above Cr fail the entry.
    if (!r.Number(version) || version != FormatVersion || !r.String(meta.FileName) || !r.String(meta.File.Path) ||
        !r.Number(isLink) || !r.Number(device) || !r.Number(inode) || !r.Number(size) || !r.Number(seconds) ||
        !r.Number(nanoseconds) || !r.Number(owner) || !r.Encoding(meta.Encoding) || !r.Number(lineBreaks) ||
        !r.AtEnd() || lineBreaks > quint8(TLineBreaks::Cr))
        return false;
    meta.File.IsSymLink = isLink != 0;
    meta.File.Device = device;
    meta.File.Inode = inode;
    meta.File.Size = size;
    meta.File.ModifiedSeconds = seconds;
    meta.File.ModifiedNanoseconds = nanoseconds;
    meta.File.Owner = owner;
    meta.LineBreaks = TLineBreaks(lineBreaks);
    return true;
}

bool ReadBase(QByteArrayView payload, TRecordBase &base)
{
    TReader r(payload);
    // The bound on Units is the same cap on a text's length that ApplyEdits and the piece reader
    // keep.
    return r.String(base.FileName) && r.Number(base.Bytes) && r.Encoding(base.Encoding) && r.Number(base.Units) &&
           r.Number(base.Checksum) && r.AtEnd() && base.Bytes >= 0 && base.Units >= 0 && base.Units <= 0x7FFFFFF0;
}

struct TEdit {
    qint64 Offset;
    qint64 Removed;
    QString Inserted;
};

// Applies the edits in order to the snapshot; stops before the first that
// does not fit the text (which a complete record never holds).
bool ApplyEdits(QString snapshot, const std::vector<TEdit> &edits, QString &text)
{
    TTextBuffer buffer;
    buffer.Assign(std::move(snapshot));
    bool allFit = true;
    for (const TEdit &edit : edits) {
        const qint64 length = buffer.Length();
        // Each edit is checked against the text as the earlier edits left it: with length 10,
        // offset 8 and removed 3 it fails, since only 2 units follow offset 8. The last test keeps
        // the result within 0x7FFFFFF0 units without overflowing.
        if (edit.Offset < 0 || edit.Removed < 0 || edit.Offset > length || edit.Removed > length - edit.Offset ||
            edit.Inserted.size() > 0x7FFFFFF0 - (length - edit.Removed)) {
            allFit = false;
            break;
        }
        buffer.Replace(edit.Offset, edit.Removed, edit.Inserted);
    }
    // The text built so far is returned even when an edit did not fit.
    text = buffer.Release();
    return allFit;
}

} // namespace

QByteArray RecordHeader()
{
    return Magic;
}

QByteArray EncodeMetaEntry(const TRecordMeta &meta)
{
    return TWriter(MetaEntry)
        .Number<quint16>(FormatVersion)
        .String(meta.FileName)
        .String(meta.File.Path)
        .Number<quint8>(meta.File.IsSymLink)
        .Number<quint64>(meta.File.Device)
        .Number<quint64>(meta.File.Inode)
        .Number<qint64>(meta.File.Size)
        .Number<qint64>(meta.File.ModifiedSeconds)
        .Number<qint64>(meta.File.ModifiedNanoseconds)
        .Number<quint32>(meta.File.Owner)
        .Encoding(meta.Encoding)
        .Number<quint8>(quint8(meta.LineBreaks))
        .Finish();
}

// Frames a piece entry without copying its units. Head is the length (twice the unit count) and
// the kind byte, and Tail is the CRC over the kind byte and the units. Head, then the units
// little-endian, then Tail form the entry, as EncodePieceEntry builds it.
TPieceFrame FramePieceEntry(QStringView units)
{
    TPieceFrame frame{QByteArray(4, Qt::Uninitialized), QByteArray(4, Qt::Uninitialized)};
    qToLittleEndian<quint32>(quint32(2 * units.size()), frame.Head.data());
    frame.Head.append(PieceEntry);
    qToLittleEndian<quint32>(TCrc32().Add(QByteArrayView(&frame.Head.back(), 1)).AddUnits(units).Value(),
                             frame.Tail.data());
    return frame;
}

QByteArray EncodePieceEntry(QStringView units)
{
    const TPieceFrame frame = FramePieceEntry(units);
    QByteArray entry = frame.Head;
    entry.resize(frame.Head.size() + 2 * units.size());
    if (!units.isEmpty())
        qToLittleEndian<quint16>(units.utf16(), units.size(), entry.data() + frame.Head.size());
    return entry + frame.Tail;
}

QByteArray EncodeBaseEntry(const TRecordBase &base)
{
    return TWriter(BaseEntry)
        .String(base.FileName)
        .Number<qint64>(base.Bytes)
        .Encoding(base.Encoding)
        .Number<qint64>(base.Units)
        .Number<quint32>(base.Checksum)
        .Finish();
}

QByteArray EncodeSnapshotEndEntry(qint64 totalUnits, qint64 changedMs)
{
    return TWriter(SnapshotEndEntry).Number<qint64>(totalUnits).Number<qint64>(changedMs).Finish();
}

QByteArray EncodeEditEntry(qint64 offset, qint64 removed, qint64 changedMs, QStringView inserted)
{
    // Reserves 24 bytes for offset, removed and time, plus two per inserted unit.
    return TWriter(EditEntry, 24 + 2 * inserted.size())
        .Number<qint64>(offset)
        .Number<qint64>(removed)
        .Number<qint64>(changedMs)
        .Units(inserted)
        .Finish();
}

bool TRecordBase::Matches(QStringView text) const
{
    // Both the unit count and the CRC of the units must agree.
    return text.size() == Units && TCrc32().AddUnits(text).Value() == Checksum;
}

TRecoveredDocument ReadRecoveryRecord(QByteArrayView bytes, const TBaseReader &readBase)
{
    TRecoveredDocument document;
    if (!bytes.startsWith(Magic))
        return document;
    QString snapshot;
    std::optional<TRecordBase> base;
    std::vector<TEdit> edits;
    bool ended = false;
    bool intact = true;
    // Entries begin right after the magic.
    qsizetype at = Magic.size();
    while (at < bytes.size()) {
        if (bytes.size() - at < EntryOverhead) {
            intact = false;
            break;
        }
        const quint32 length = qFromLittleEndian<quint32>(bytes.data() + at);
        // Compared in 64 bits so that a huge length cannot wrap; with 20 bytes left, a payload may
        // have at most 11.
        if (quint64(length) > quint64(bytes.size() - at - EntryOverhead)) {
            intact = false;
            break;
        }
        const QByteArrayView checked = bytes.sliced(at + 4, 1 + qsizetype(length));
        // The CRC sits right after the payload, at at + 5 + length, and covers kind and payload.
        if (qFromLittleEndian<quint32>(bytes.data() + at + 5 + length) != Crc32(checked)) {
            intact = false;
            break;
        }
        const char kind = checked.front();
        TReader payload(checked.sliced(1));
        bool understood = false;
        // The first entry must be a meta entry; anything else leaves the record unreadable.
        if (!document.Readable) {
            understood = kind == MetaEntry && ReadMeta(checked.sliced(1), document.Meta);
            document.Readable = understood;
        } else if (kind == PieceEntry && !ended && !base) {
            QString units;
            understood = payload.RestAsUnits(units) && units.size() <= 0x7FFFFFF0 - snapshot.size();
            snapshot += units;
        } else if (kind == BaseEntry && !ended && !base && snapshot.isEmpty()) {
            TRecordBase read;
            understood = ReadBase(checked.sliced(1), read);
            if (understood)
                base = std::move(read);
        } else if (kind == SnapshotEndEntry && !ended) {
            qint64 total = 0, changed = 0;
            // The end entry states the snapshot's unit count, which must equal the base's or that
            // of the pieces read.
            understood = payload.Number(total) && payload.Number(changed) && payload.AtEnd() &&
                         total == (base ? base->Units : snapshot.size());
            ended = understood;
            document.ChangedMs = std::max(document.ChangedMs, changed);
        } else if (kind == EditEntry) {
            TEdit edit{};
            qint64 changed = 0;
            understood = payload.Number(edit.Offset) && payload.Number(edit.Removed) && payload.Number(changed) &&
                         payload.RestAsUnits(edit.Inserted);
            if (understood) {
                edits.push_back(std::move(edit));
                document.ChangedMs = std::max(document.ChangedMs, changed);
            }
        }
        // An entry not understood (an unknown kind, one out of order, a bad payload) stops the
        // walk and marks the record damaged; what came before it is kept.
        if (!understood) {
            intact = false;
            break;
        }
        at += EntryOverhead + length;
    }
    if (!document.Readable)
        return document;
    // A base of zero units leaves the snapshot empty without calling readBase.
    if (base && base->Units > 0) {
        std::optional<QString> text = readBase ? readBase(*base, document.Meta) : std::nullopt;
        // The text readBase returns is checked again; a missing or changed base leaves Text empty
        // and sets BaseLost.
        if (!text || !base->Matches(*text)) {
            document.BaseLost = true;
            return document;
        }
        snapshot = std::move(*text);
    }
    if (!ended) {
        // Without its end the snapshot is a beginning of the text; the edits
        // belong to the whole of it.
        document.Text = std::move(snapshot);
        return document;
    }
    // Complete needs an ended snapshot, every edit fitting and no damage found after them.
    document.Complete = ApplyEdits(std::move(snapshot), edits, document.Text) && intact;
    return document;
}

namespace {

struct TBreakCounts {
    qsizetype Crs = 0;
    qsizetype Lfs = 0;
    qsizetype CrLfs = 0;
    qsizetype Surrogates = 0;

    // Counts unit i, and a CRLF ending at it by looking back at unit i-1.
    void Add(const char16_t *units, qsizetype i)
    {
        Crs += units[i] == u'\r';
        Lfs += units[i] == u'\n';
        // Masking with 0xF800 matches every unit from 0xD800 to 0xDFFF, high and low surrogates
        // alike.
        Surrogates += (units[i] & 0xF800) == 0xD800;
        CrLfs += i > 0 && units[i - 1] == u'\r' && units[i] == u'\n';
    }
};

#if defined(__SSE2__)
// The sum of eight 16-bit lanes.
qsizetype SumOfLanes(__m128i lanes)
{
    alignas(16) quint16 values[8];
    // Lanes are read back as unsigned, so a count up to 65535 sums correctly.
    _mm_store_si128(reinterpret_cast<__m128i *>(values), lanes);
    return std::accumulate(std::begin(values), std::end(values), qsizetype(0));
}
#endif

// Counted eight units a step where the processor has SSE2 (every x86-64): a
// save of a large document waits for this count. Each lane of a tally counts
// its matches (a match is -1, subtracted), summed before a lane can overflow.
TBreakCounts CountBreaks(const char16_t *units, qsizetype n)
{
    TBreakCounts counts;
    qsizetype i = 0;
#if defined(__SSE2__)
    // The first unit is counted alone, so that the vector loop can always load from units + i - 1
    // for the unit before each lane.
    if (n > 0)
        counts.Add(units, i++);
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i surrogateBits = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    // Each step adds at most one to a lane, so 0xFFFF steps cannot overflow a 16-bit lane.
    constexpr qsizetype StepsPerTally = 0xFFFF;
    while (i + 8 <= n) {
        __m128i crs = _mm_setzero_si128(), lfs = crs, crLfs = crs, surrogates = crs;
        for (qsizetype steps = 0; steps < StepsPerTally && i + 8 <= n; ++steps, i += 8) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i - 1));
            const __m128i isLf = _mm_cmpeq_epi16(here, lf);
            // A match compares as all ones, that is -1, so subtracting it adds one.
            crs = _mm_sub_epi16(crs, _mm_cmpeq_epi16(here, cr));
            lfs = _mm_sub_epi16(lfs, isLf);
            surrogates = _mm_sub_epi16(surrogates, _mm_cmpeq_epi16(_mm_and_si128(here, surrogateBits), surrogate));
            // A CRLF is an LF whose previous unit is CR; the load shifted back one unit also
            // counts a pair split across two steps.
            crLfs = _mm_sub_epi16(crLfs, _mm_and_si128(_mm_cmpeq_epi16(before, cr), isLf));
        }
        counts.Crs += SumOfLanes(crs);
        counts.Lfs += SumOfLanes(lfs);
        counts.CrLfs += SumOfLanes(crLfs);
        counts.Surrogates += SumOfLanes(surrogates);
    }
#endif
    // Counts one by one the fewer than eight units left, or every unit without SSE2.
    for (; i < n; ++i)
        counts.Add(units, i);
    return counts;
}

} // namespace

bool ReadsBackAsWritten(QStringView text, const TEncoding &encoding)
{
    // Only UTF-8 and UTF-16 encodings pass.
    if (!IsUtf8Encoding(encoding) && !IsUtf16Encoding(encoding))
        return false;
    // A leading U+FEFF in an Ansi-kind text is refused, since a signature at the start of a file
    // picks a Unicode encoding when it is decoded.
    if (encoding.kind == TEncoding::Ansi && text.startsWith(QChar(0xFEFF)))
        return false;
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    const TBreakCounts counts = CountBreaks(units, n);
    // Every CR and LF must belong to a CRLF pair: "a\r\nb\n" counts 1 CR, 2 LFs and 1 CRLF and
    // fails, while a text with no breaks passes.
    if (counts.Crs != counts.CrLfs || counts.Lfs != counts.CrLfs)
        return false;
    // Runs only when surrogates were counted. A high surrogate followed by a low one is skipped as
    // a pair, and any other surrogate fails, since a lone surrogate has no UTF-8 form.
    for (qsizetype i = 0; counts.Surrogates > 0 && i < n; ++i) {
        if (QChar::isHighSurrogate(units[i]) && i + 1 < n && QChar::isLowSurrogate(units[i + 1]))
            ++i;
        else if (QChar::isSurrogate(units[i]))
            return false;
    }
    return true;
}
