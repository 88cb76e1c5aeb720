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
};

TConverter TGb18030::Open()
{
    UErrorCode error = U_ZERO_ERROR;
    TConverter converter(ucnv_open("gb18030", &error));
    return U_SUCCESS(error) ? std::move(converter) : nullptr;
}

// ICU keeps the bytes of a code split between pieces until the next one.
class TGb18030PieceDecoder : public TCodePageDecoder {
public:
    TGb18030PieceDecoder() : FConverter(TGb18030::Open())
    {
        UErrorCode error = U_ZERO_ERROR;
        ucnv_setToUCallBack(FConverter.get(), EscapeUndecodable, &Escaped, nullptr, nullptr, &error);
    }
    qsizetype Decode(QByteArrayView piece, bool last, QString &text) override
    {
        const qsizetype used = text.size();
        // One code unit per byte at most: two for a four-byte code.
        const qsizetype room = piece.size() + 16;
        text.resize(used + room);
        UChar *start = reinterpret_cast<UChar *>(text.data()) + used;
        UChar *out = start;
        const char *in = piece.data();
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(FConverter.get(), &out, start + room, &in, piece.data() + piece.size(), nullptr, last, &error);
        ExchangeFor2022(reinterpret_cast<char16_t *>(start), reinterpret_cast<char16_t *>(out));
        text.truncate(used + (out - start));
        return piece.size();
    }

private:
    TConverter FConverter;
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

qsizetype TGb18030::Encode(QStringView text, QByteArray &bytes) const
{
    const TConverter converter = Open();
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && !IsLoneSurrogateAt(text, i))
            continue;
        if (!EncodeRun(converter.get(), text.sliced(runStart, i - runStart), bytes))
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
