#include "platform/files/codec/CodePage.h"

#include <QHash>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <vector>

#include "platform/files/codec/ByteEscapes.h"

namespace {

// ---------------------------------------------------------------------------
// Characters as code points

bool IsLoneSurrogateAt(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 >= text.size() || !text[i + 1].isLowSurrogate();
    return c.isLowSurrogate() && !(i > 0 && text[i - 1].isHighSurrogate());
}

// The character at i and its length in code units (a lone surrogate is one).
char32_t CodePointAt(QStringView text, qsizetype i, int &length)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    length = 1;
    return c.unicode();
}

char16_t *AppendCodePoint(char16_t *out, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        *out++ = QChar::highSurrogate(c);
        *out++ = QChar::lowSurrogate(c);
    } else {
        *out++ = char16_t(c);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Building tables from iconv

class TIconv {
public:
    TIconv(const char *to, const QByteArray &from) : FHandle(iconv_open(to, from.constData())) {}
    TIconv(const QByteArray &to, const char *from) : FHandle(iconv_open(to.constData(), from)) {}
    ~TIconv()
    {
        if (Valid())
            iconv_close(FHandle);
    }
    TIconv(const TIconv &) = delete;
    TIconv &operator=(const TIconv &) = delete;
    bool Valid() const { return FHandle != iconv_t(-1); }

    enum TResult { Done, Incomplete, Invalid };
    // Converts the whole input from the initial state and flushes the state,
    // so that a converter that holds a character back (CP1258 waits for a
    // combining mark) gives it.
    TResult Convert(const std::string &input, std::string &output) const
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char buffer[64];
        char *in = const_cast<char *>(input.data());
        size_t inLeft = input.size();
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        if (iconv(FHandle, &in, &inLeft, &out, &outLeft) == size_t(-1))
            return errno == EINVAL ? Incomplete : Invalid;
        if (iconv(FHandle, nullptr, nullptr, &out, &outLeft) == size_t(-1))
            return Invalid;
        output.assign(buffer, size_t(out - buffer));
        return Done;
    }

private:
    iconv_t FHandle;
};

std::u32string CodePointsOfUtf32(const std::string &utf32)
{
    std::u32string result;
    for (size_t i = 0; i + 4 <= utf32.size(); i += 4) {
        const auto *p = reinterpret_cast<const unsigned char *>(utf32.data() + i);
        result += char32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
    }
    return result;
}

std::string Utf32OfCodePoints(const std::u32string &text)
{
    std::string result;
    for (char32_t c : text)
        for (int shift = 0; shift < 32; shift += 8)
            result += char(c >> shift);
    return result;
}

std::string BytesOfCode(uint code)
{
    return code < 0x100 ? std::string(1, char(code)) : std::string{char(code >> 8), char(code & 0xFF)};
}

// ---------------------------------------------------------------------------
// Code pages of one- and two-byte codes

class TTableCodePage : public TCodePage {
public:
    static std::unique_ptr<TTableCodePage> Build(const QByteArray &codeset);

    std::unique_ptr<TCodePageDecoder> PieceDecoder() const override;
    qsizetype Encode(QStringView text, QByteArray &bytes) const override;
    const QList<uint> &Aliases() const { return FAliases; }
    // Decodes up to a lead byte that ends a piece but not the file; returns
    // how many bytes were decoded.
    qsizetype DecodePiece(QByteArrayView bytes, bool last, QString &text, qsizetype &escaped) const;

private:
    static constexpr char32_t NoChar = 0xFFFFFFFF;
    static constexpr char32_t Lead = 0xFFFFFFFE;
    static constexpr char32_t Sequence = 0x80000000; // | index into FSequences

    void Add(uint code, std::u32string text) { FDecoded.emplace_back(code, std::move(text)); }
    void Assign(uint code, const std::u32string &text);
    void ChooseCodes(const TIconv &usual, const TIconv &own);
    qsizetype MatchSequence(QStringView text, qsizetype i, QByteArray &bytes) const;

    std::array<char32_t, 256> FSingle{};
    std::vector<char32_t> FDouble = std::vector<char32_t>(0x10000, NoChar);
    std::vector<std::u32string> FSequences;
    QHash<char32_t, uint> FCodes;                         // a character's code
    QHash<char32_t, QList<uint>> FSequencesByFirst;        // codes of several characters
    std::vector<std::pair<uint, std::u32string>> FDecoded; // while building
    QList<uint> FAliases;
};

void TTableCodePage::Assign(uint code, const std::u32string &text)
{
    char32_t value = text.size() == 1 ? text[0] : Sequence | char32_t(FSequences.size());
    if (text.size() != 1)
        FSequences.push_back(text);
    (code < 0x100 ? FSingle[code] : FDouble[code]) = value;
}

// A text decoded from several codes (CP950's two codes of one character) is
// written in the code the usual converter writes for it, else in the code
// page's own, else in the first.
void TTableCodePage::ChooseCodes(const TIconv &usual, const TIconv &own)
{
    std::map<std::u32string, std::vector<uint>> codesOfText;
    for (const auto &[code, text] : FDecoded)
        codesOfText[text].push_back(code);
    for (const auto &[text, codes] : codesOfText) {
        std::string written;
        uint chosen = codes.front();
        if (codes.size() > 1 && (usual.Convert(Utf32OfCodePoints(text), written) == TIconv::Done ||
                                 own.Convert(Utf32OfCodePoints(text), written) == TIconv::Done))
            for (uint code : codes)
                if (BytesOfCode(code) == written)
                    chosen = code;
        for (uint code : codes)
            if (code != chosen)
                FAliases.append(code);
        if (text.size() == 1)
            FCodes.insert(text[0], chosen);
        else
            FSequencesByFirst[text[0]].append(chosen);
    }
    std::sort(FAliases.begin(), FAliases.end());
    FDecoded.clear();
}

// Whose codes a code page writes where it has two for a character: Big5-HKSCS
// reads Big5 files, which write box drawing in CP950's codes (A2A4, not
// F9F9), so an unchanged file comes back as it was.
QByteArray UsualCodePageOf(const QByteArray &codeset)
{
    return codeset == "BIG5-HKSCS" || codeset == "BIG5HKSCS" ? QByteArrayLiteral("CP950") : codeset;
}

std::unique_ptr<TTableCodePage> TTableCodePage::Build(const QByteArray &codeset)
{
    const TIconv decoder("UTF-32LE", codeset);
    const TIconv encoder(codeset, "UTF-32LE");
    if (!decoder.Valid() || !encoder.Valid())
        return nullptr;
    auto page = std::make_unique<TTableCodePage>();
    page->FSingle.fill(NoChar);
    std::string output;
    // Every decoded text holds at most one code unit per byte of its code,
    // which bounds the decoder's output.
    const auto fits = [](const std::u32string &text, size_t bytes) {
        size_t units = 0;
        for (char32_t c : text)
            units += QChar::requiresSurrogates(c) ? 2 : 1;
        return !text.empty() && units <= 2 * bytes && text.size() <= bytes;
    };
    for (uint b = 0; b < 0x100; ++b) {
        const std::string input(1, char(b));
        switch (decoder.Convert(input, output)) {
        case TIconv::Incomplete: page->FSingle[b] = Lead; break;
        case TIconv::Done:
            if (const std::u32string text = CodePointsOfUtf32(output); fits(text, 1))
                page->Add(b, text);
            break;
        case TIconv::Invalid: break;
        }
    }
    for (uint lead = 0x80; lead < 0x100; ++lead) {
        if (page->FSingle[lead] != Lead)
            continue;
        for (uint trail = 0; trail < 0x100; ++trail) {
            const std::string input{char(lead), char(trail)};
            if (decoder.Convert(input, output) != TIconv::Done)
                continue;
            if (const std::u32string text = CodePointsOfUtf32(output); fits(text, 2))
                page->Add(lead << 8 | trail, text);
        }
    }
    for (const auto &[code, text] : page->FDecoded)
        page->Assign(code, text);
    page->ChooseCodes(TIconv(UsualCodePageOf(codeset), "UTF-32LE"), encoder);
    return page;
}

class TTablePieceDecoder : public TCodePageDecoder {
public:
    explicit TTablePieceDecoder(const TTableCodePage &page) : FPage(page) {}
    qsizetype Decode(QByteArrayView piece, bool last, QString &text) override
    {
        return FPage.DecodePiece(piece, last, text, Escaped);
    }

private:
    const TTableCodePage &FPage;
};

std::unique_ptr<TCodePageDecoder> TTableCodePage::PieceDecoder() const
{
    return std::make_unique<TTablePieceDecoder>(*this);
}

qsizetype TTableCodePage::DecodePiece(QByteArrayView bytes, bool last, QString &text, qsizetype &escaped) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    const qsizetype used = text.size();
    text.resize(used + 2 * n); // at most two code units per byte
    char16_t *start = reinterpret_cast<char16_t *>(text.data());
    char16_t *out = start + used;
    qsizetype i = 0;
    while (i < n) {
        char32_t c = FSingle[p[i]];
        if (c < 0x10000) { // a byte of its own, one unit: most of them
            *out++ = char16_t(c);
            ++i;
            continue;
        }
        int length = 1;
        if (c == Lead) {
            if (i + 1 == n && !last)
                break;
            c = i + 1 < n ? FDouble[p[i] << 8 | p[i + 1]] : NoChar;
            length = 2;
        }
        if (c == NoChar) {
            *out++ = EscapeOfByte(p[i++]);
            ++escaped;
            continue;
        }
        if (c & Sequence)
            for (char32_t part : FSequences[c & ~Sequence])
                out = AppendCodePoint(out, part);
        else
            out = AppendCodePoint(out, c);
        i += length;
    }
    text.truncate(out - start);
    return i;
}

// The longest code of several characters that text continues with at i;
// returns its length in code units, 0 for none.
qsizetype TTableCodePage::MatchSequence(QStringView text, qsizetype i, QByteArray &bytes) const
{
    int length = 0;
    const auto found = FSequencesByFirst.find(CodePointAt(text, i, length));
    if (found == FSequencesByFirst.end())
        return 0;
    qsizetype best = 0;
    uint bestCode = 0;
    for (uint code : *found) {
        const std::u32string &sequence = FSequences[FDouble[code] & ~Sequence];
        qsizetype at = i;
        bool matches = true;
        for (char32_t c : sequence) {
            if (at >= text.size() || CodePointAt(text, at, length) != c) {
                matches = false;
                break;
            }
            at += length;
        }
        if (matches && at - i > best) {
            best = at - i;
            bestCode = code;
        }
    }
    if (best > 0)
        bytes += QByteArray::fromStdString(BytesOfCode(bestCode));
    return best;
}

qsizetype TTableCodePage::Encode(QStringView text, QByteArray &bytes) const
{
    bytes.reserve(bytes.size() + text.size() * 2);
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80 && FSingle[unit] == unit && !FSequencesByFirst.contains(unit)) {
            bytes += char(unit);
            ++i;
            continue;
        }
        if (IsEscapedByte(text, i)) {
            bytes += ByteOfEscape(unit);
            ++i;
            continue;
        }
        if (const qsizetype matched = MatchSequence(text, i, bytes)) {
            i += matched;
            continue;
        }
        int length = 0;
        const auto found = FCodes.find(CodePointAt(text, i, length));
        if (found == FCodes.end() || IsLoneSurrogateAt(text, i))
            return i;
        bytes += QByteArray::fromStdString(BytesOfCode(*found));
        i += length;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// GB18030 through ICU

// ICU holds GB18030-2005. The 2022 edition gives eighteen two-byte codes the
// standard characters they had as private-use stand-ins, and their former
// four-byte codes the stand-ins: the same exchange, made on both sides.
constexpr std::pair<char16_t, char16_t> Gb18030Changes2022[] = {
    {0xE78D, 0xFE10}, {0xE78E, 0xFE12}, {0xE78F, 0xFE11}, {0xE790, 0xFE13}, {0xE791, 0xFE14}, {0xE792, 0xFE15},
    {0xE793, 0xFE16}, {0xE794, 0xFE17}, {0xE795, 0xFE18}, {0xE796, 0xFE19}, {0xE81E, 0x9FB4}, {0xE826, 0x9FB5},
    {0xE82B, 0x9FB6}, {0xE82C, 0x9FB7}, {0xE832, 0x9FB8}, {0xE843, 0x9FB9}, {0xE854, 0x9FBA}, {0xE864, 0x9FBB},
};

char16_t ExchangedFor2022(char16_t unit)
{
    if (!((unit >= 0x9FB4 && unit <= 0x9FBB) || (unit >= 0xE78D && unit <= 0xE864) || (unit >= 0xFE10 && unit <= 0xFE19)))
        return unit;
    for (const auto &[stand_in, standard] : Gb18030Changes2022) {
        if (unit == stand_in)
            return standard;
        if (unit == standard)
            return stand_in;
    }
    return unit;
}

void ExchangeFor2022(char16_t *begin, char16_t *end)
{
    for (char16_t *p = begin; p != end; ++p)
        *p = ExchangedFor2022(*p);
}

struct TConverterCloser {
    void operator()(UConverter *converter) const { ucnv_close(converter); }
};
using TConverter = std::unique_ptr<UConverter, TConverterCloser>;

// Every byte of a sequence ICU cannot decode becomes its escape.
void EscapeUndecodable(const void *context, UConverterToUnicodeArgs *args, const char *codeUnits, int32_t length,
                       UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    for (int32_t i = 0; i < length; ++i) {
        const UChar escape = EscapeOfByte(static_cast<unsigned char>(codeUnits[i]));
        ucnv_cbToUWriteUChars(args, &escape, 1, 0, error);
    }
    *static_cast<qsizetype *>(const_cast<void *>(context)) += length;
}

class TGb18030 : public TCodePage {
public:
    std::unique_ptr<TCodePageDecoder> PieceDecoder() const override;
    qsizetype Encode(QStringView text, QByteArray &bytes) const override;
    static TConverter Open();

private:
    static bool EncodeRun(UConverter *converter, QStringView run, QByteArray &bytes);
    // The index of the first character GB18030 cannot hold, or -1.
    static qsizetype EncodeByConverter(UConverter *converter, QStringView text, QByteArray &bytes);
};

TConverter TGb18030::Open()
{
    UErrorCode error = U_ZERO_ERROR;
    TConverter converter(ucnv_open("gb18030", &error));
    return U_SUCCESS(error) ? std::move(converter) : nullptr;
}

// The text of every two-byte code that ICU decodes to one character of the
// basic plane, and the two-byte code ICU writes for such a character (0 for
// the others): nearly all of a Chinese text, without the converter. ASCII
// is itself.
class TGb18030Table {
public:
    TGb18030Table();
    // The unit of a two-byte code; 0 when ICU has to decode it.
    char16_t UnitOf(unsigned char lead, unsigned char trail) const { return FUnits[lead << 8 | trail]; }
    // The two-byte code of a unit from U+0080 on; 0 when ICU has to encode it.
    quint16 CodeOf(char16_t unit) const { return FCodes[unit]; }
    static bool IsSingle(unsigned char byte) { return byte < 0x80; }

private:
    void AddDecoded(UConverter *converter, uint lead, uint trail);
    void AddEncoded(UConverter *converter, char16_t unit);
    std::vector<char16_t> FUnits = std::vector<char16_t>(0x10000, 0);
    std::vector<quint16> FCodes = std::vector<quint16>(0x10000, 0);
};

TGb18030Table::TGb18030Table()
{
    const TConverter converter = TGb18030::Open();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    for (uint lead = 0x81; lead < 0xFF; ++lead)
        for (uint trail = 0x40; trail < 0xFF; ++trail)
            AddDecoded(converter.get(), lead, trail);
    for (uint unit = 0x80; unit < 0x10000; ++unit)
        if (!QChar::isSurrogate(char32_t(unit)))
            AddEncoded(converter.get(), char16_t(unit));
}

void TGb18030Table::AddDecoded(UConverter *converter, uint lead, uint trail)
{
    const char code[] = {char(lead), char(trail)};
    UChar unit[2];
    UChar *out = unit;
    const char *in = code;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_resetToUnicode(converter);
    ucnv_toUnicode(converter, &out, unit + 2, &in, code + 2, nullptr, true, &error);
    if (U_SUCCESS(error) && in == code + 2 && out == unit + 1 && !QChar::isSurrogate(unit[0]) && unit[0] != 0)
        FUnits[lead << 8 | trail] = ExchangedFor2022(unit[0]);
}

void TGb18030Table::AddEncoded(UConverter *converter, char16_t unit)
{
    const UChar exchanged = ExchangedFor2022(unit);
    char code[4];
    char *out = code;
    const UChar *in = &exchanged;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    ucnv_fromUnicode(converter, &out, code + 4, &in, in + 1, nullptr, true, &error);
    if (U_SUCCESS(error) && out == code + 2)
        FCodes[unit] = quint16(uchar(code[0]) << 8 | uchar(code[1]));
}

const TGb18030Table &Gb18030Table()
{
    static const TGb18030Table table;
    return table;
}

// A byte below 0x30 is never part of a longer code: the converter has
// finished every code before it.
bool EndsEveryGb18030Code(unsigned char byte)
{
    return byte < 0x30;
}

// The codes of one and two bytes come from the table; the converter gets
// the rest (four-byte codes, bytes it cannot decode) up to a byte that ends
// every code, so that it starts and ends where the table's codes do. ICU
// keeps the bytes of a code split between pieces until the next one.
class TGb18030PieceDecoder : public TCodePageDecoder {
public:
    TGb18030PieceDecoder() : FConverter(TGb18030::Open()), FTable(Gb18030Table())
    {
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setToUCallBack(FConverter.get(), EscapeUndecodable, &Escaped, nullptr, nullptr, &error);
    }
    qsizetype Decode(QByteArrayView piece, bool last, QString &text) override
    {
        const auto *p = reinterpret_cast<const unsigned char *>(piece.data());
        const qsizetype n = piece.size();
        const qsizetype used = text.size();
        // One code unit per byte at most (two for a four-byte code), and
        // the units of the bytes the converter held from the last piece.
        text.resize(used + n + 16);
        char16_t *start = reinterpret_cast<char16_t *>(text.data());
        char16_t *const room = start + text.size();
        char16_t *out = start + used;
        qsizetype i = 0;
        while (i < n) {
            if (!FInConverter) {
                i = DecodeByTable(p, n, i, out);
                if (i == n)
                    break;
            }
            // Up to and with the next byte that ends every code.
            qsizetype end = i;
            while (end < n && !EndsEveryGb18030Code(p[end]))
                ++end;
            FInConverter = end == n;
            end += end < n;
            out = DecodeByConverter(piece.sliced(i, end - i), last && end == n, out, room);
            i = end;
        }
        if (last && FInConverter) // what the converter still holds
            out = DecodeByConverter({}, true, out, room);
        text.truncate(out - start);
        return n;
    }

private:
    // Decodes from i while the table knows the codes; returns where it stopped.
    qsizetype DecodeByTable(const unsigned char *p, qsizetype n, qsizetype i, char16_t *&out) const
    {
        char16_t *o = out;
        while (i < n) {
            if (TGb18030Table::IsSingle(p[i])) {
                *o++ = p[i++];
                continue;
            }
            const char16_t unit = i + 1 < n ? FTable.UnitOf(p[i], p[i + 1]) : 0;
            if (unit == 0)
                break;
            *o++ = unit;
            i += 2;
        }
        out = o;
        return i;
    }
    char16_t *DecodeByConverter(QByteArrayView bytes, bool flush, char16_t *out, char16_t *room)
    {
        UChar *begin = reinterpret_cast<UChar *>(out);
        UChar *target = begin;
        const char *in = bytes.data();
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(FConverter.get(), &target, reinterpret_cast<UChar *>(room), &in, bytes.data() + bytes.size(),
                       nullptr, flush, &error);
        ExchangeFor2022(reinterpret_cast<char16_t *>(begin), reinterpret_cast<char16_t *>(target));
        return reinterpret_cast<char16_t *>(target);
    }

    TConverter FConverter;
    const TGb18030Table &FTable;
    // The converter decodes up to the end of the last piece and may hold
    // the first bytes of a code: the next piece starts with it.
    bool FInConverter = false;
};

std::unique_ptr<TCodePageDecoder> TGb18030::PieceDecoder() const
{
    return std::make_unique<TGb18030PieceDecoder>();
}

bool TGb18030::EncodeRun(UConverter *converter, QStringView run, QByteArray &bytes)
{
    if (run.isEmpty())
        return true;
    std::u16string exchanged(run.utf16(), size_t(run.size()));
    ExchangeFor2022(exchanged.data(), exchanged.data() + exchanged.size());
    const qsizetype used = bytes.size();
    bytes.resize(used + UCNV_GET_MAX_BYTES_FOR_STRING(run.size(), ucnv_getMaxCharSize(converter)));
    char *out = bytes.data() + used;
    const UChar *in = exchanged.data();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_resetFromUnicode(converter);
    ucnv_fromUnicode(converter, &out, bytes.data() + bytes.size(), &in, in + exchanged.size(), nullptr, true, &error);
    bytes.truncate(out - bytes.constData());
    return U_SUCCESS(error);
}

// Appends the codes of text from i on while the table holds them; returns
// where it stopped.
qsizetype EncodeByTable(const TGb18030Table &table, QStringView text, qsizetype i, QByteArray &bytes)
{
    const qsizetype used = bytes.size();
    bytes.resize(used + 2 * (text.size() - i));
    char *out = bytes.data() + used;
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < 0x80) {
            *out++ = char(unit);
            continue;
        }
        const quint16 code = table.CodeOf(unit);
        if (code == 0)
            break;
        *out++ = char(code >> 8);
        *out++ = char(code & 0xFF);
    }
    bytes.truncate(out - bytes.constData());
    return i;
}

// The codes of one and two bytes come from the table; the converter writes
// the runs of the other characters (four-byte codes, surrogate pairs) and
// the escapes among them.
qsizetype TGb18030::Encode(QStringView text, QByteArray &bytes) const
{
    const TGb18030Table &table = Gb18030Table();
    const auto held = [&table](char16_t unit) { return unit < 0x80 || table.CodeOf(unit) != 0; };
    TConverter converter;
    qsizetype i = EncodeByTable(table, text, 0, bytes);
    while (i < text.size()) {
        qsizetype end = i;
        while (end < text.size() && !held(text[end].unicode()))
            ++end;
        if (!converter)
            converter = Open();
        if (const qsizetype failed = EncodeByConverter(converter.get(), text.sliced(i, end - i), bytes); failed >= 0)
            return i + failed;
        i = EncodeByTable(table, text, end, bytes);
    }
    return -1;
}

qsizetype TGb18030::EncodeByConverter(UConverter *converter, QStringView text, QByteArray &bytes)
{
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && !IsLoneSurrogateAt(text, i))
            continue;
        if (!EncodeRun(converter, text.sliced(runStart, i - runStart), bytes))
            return runStart;
        if (end)
            break;
        if (!IsEscapedByte(text, i))
            return i;
        bytes += ByteOfEscape(text[i].unicode());
        runStart = i + 1;
    }
    return -1;
}

// ---------------------------------------------------------------------------

QByteArray CanonicalName(const QString &codeset)
{
    return codeset.toUpper().toLatin1();
}

std::mutex CodePagesMutex;
std::map<QByteArray, std::unique_ptr<TCodePage>> &CodePages()
{
    static std::map<QByteArray, std::unique_ptr<TCodePage>> pages;
    return pages;
}

std::unique_ptr<TCodePage> MakeCodePage(const QByteArray &name)
{
    if (name == "GB18030")
        return TGb18030::Open() ? std::make_unique<TGb18030>() : nullptr;
    return TTableCodePage::Build(name);
}

} // namespace

qsizetype TCodePage::Decode(QByteArrayView bytes, QString &text) const
{
    const std::unique_ptr<TCodePageDecoder> decoder = PieceDecoder();
    decoder->Decode(bytes, true, text);
    return decoder->Escaped;
}

const TCodePage *CodePageOf(const QString &codeset)
{
    const QByteArray name = CanonicalName(codeset);
    const std::lock_guard lock(CodePagesMutex);
    auto &pages = CodePages();
    auto found = pages.find(name);
    if (found == pages.end())
        found = pages.emplace(name, MakeCodePage(name)).first;
    return found->second.get();
}

QList<uint> AliasCodesOf(const QString &codeset)
{
    const auto *table = dynamic_cast<const TTableCodePage *>(CodePageOf(codeset));
    return table ? table->Aliases() : QList<uint>();
}
