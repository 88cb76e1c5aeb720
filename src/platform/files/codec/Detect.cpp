#include "platform/files/codec/Detect.h"

#include <QHash>
#include <memory>
#include <uchardet/uchardet.h>

#include "platform/Utf8.h"
#include "platform/files/codec/CodePage.h"

namespace {

// ---------------------------------------------------------------------------
// UTF-8

struct TUtf8Counts {
    qsizetype MultiByte = 0; // valid characters of more than one byte
    qsizetype Stray = 0;     // bytes that are no part of a valid character
};

// Whether the bytes at p, the last `left` of the sample, begin a character
// that the sample's end cuts short.
bool IsCutCharacter(const unsigned char *p, qsizetype left)
{
    const qsizetype length = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : 2;
    if (p[0] < 0xC2 || p[0] > 0xF4 || left >= length)
        return false;
    for (qsizetype i = 1; i < left; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return false;
    return true;
}

TUtf8Counts Utf8CountsOf(QByteArrayView sample)
{
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    const qsizetype n = sample.size();
    TUtf8Counts counts;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
        } else if (const int length = ValidUtf8SequenceLength(p + i, n - i)) {
            ++counts.MultiByte;
            i += length;
        } else if (IsCutCharacter(p + i, n - i)) {
            break;
        } else {
            ++counts.Stray;
            ++i;
        }
    }
    return counts;
}

// ---------------------------------------------------------------------------
// UTF-16 by its zero bytes

struct TUtf16Reading {
    bool Text = true;          // reads as text in this byte order
    qsizetype Units = 0;       // units read
    qsizetype Latin = 0;       // U+0001..U+00FF: a zero byte where the high byte is
    qsizetype LowZero = 0;     // U+xx00: a zero byte where the low byte is
    qsizetype Nul = 0;         // U+0000
    qsizetype LineBreaks = 0;  // U+000A and U+000D
    qsizetype BreakBytes = 0;  // bytes 0A and 0D in other units
};

bool IsTextControl(char16_t unit)
{
    return unit == u'\t' || unit == u'\n' || unit == u'\v' || unit == u'\f' || unit == u'\r';
}

TUtf16Reading ReadAsUtf16(QByteArrayView sample, bool bigEndian)
{
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    TUtf16Reading reading;
    reading.Units = sample.size() / 2;
    const auto unitAt = [&](qsizetype i) {
        return bigEndian ? char16_t(p[2 * i] << 8 | p[2 * i + 1]) : char16_t(p[2 * i + 1] << 8 | p[2 * i]);
    };
    for (qsizetype i = 0; i < reading.Units; ++i) {
        const char16_t unit = unitAt(i);
        if (unit == 0) {
            ++reading.Nul;
        } else if (unit < 0x100) {
            ++reading.Latin;
            reading.LineBreaks += unit == u'\n' || unit == u'\r';
            if ((unit < 0x20 && !IsTextControl(unit)) || (unit >= 0x7F && unit < 0xA0))
                reading.Text = false;
        } else {
            reading.LowZero += (unit & 0xFF) == 0;
            const auto isBreak = [](unsigned char byte) { return byte == '\n' || byte == '\r'; };
            reading.BreakBytes += isBreak(unit & 0xFF) + isBreak(unit >> 8);
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < reading.Units && QChar::isLowSurrogate(unitAt(i + 1)))
            ++i;
        else if (QChar::isSurrogate(unit) && !(QChar::isHighSurrogate(unit) && i + 1 == reading.Units))
            reading.Text = false;
        if (unit >= 0xFFFE)
            reading.Text = false;
    }
    return reading;
}

// Another text's bytes read as UTF-16 have their zero bytes wherever its NULs
// happen to be; the rule asks for the signs of real UTF-16 text instead.
bool LooksLikeUtf16(const TUtf16Reading &reading, QByteArrayView sample)
{
    if (!reading.Text || reading.Latin < 4 || reading.Latin <= reading.LowZero || 8 * reading.Nul > reading.Latin)
        return false;
    // Mostly characters below U+0100: ASCII-heavy text, never another
    // encoding's text with a few NULs.
    if (2 * reading.Latin >= reading.Units)
        return true;
    // Mostly other characters (Chinese): not UTF-8, and the sample's line
    // breaks are UTF-16 line breaks rather than bytes amid other characters.
    return reading.LineBreaks > 0 && reading.LineBreaks >= reading.BreakBytes && Utf8CountsOf(sample).Stray > 0;
}

// ---------------------------------------------------------------------------
// Legacy code pages

// uchardet's names as the code page a Windows system reads such a file in
// (the superset of the ISO part named), as iconv names; empty for what is no
// code page of single and double bytes (ISO-2022, HZ, UTF-32, ASCII).
QString CodePageOfDetectorName(const QByteArray &name)
{
    static const QHash<QByteArray, QString> windowsNames = {
        {"GB18030", "GB18030"},            {"BIG5", "BIG5-HKSCS"},      {"SHIFT_JIS", "CP932"},
        {"EUC-KR", "CP949"},               {"UHC", "CP949"},            {"ISO-8859-1", "CP1252"},
        {"ISO-8859-9", "CP1254"},          {"ISO-8859-8", "CP1255"},    {"TIS-620", "CP874"},
        {"ISO-8859-11", "CP874"},          {"EUC-JP", "EUC-JP"},        {"EUC-TW", "EUC-TW"},
        {"KOI8-R", "KOI8-R"},              {"IBM852", "IBM852"},        {"IBM866", "IBM866"},
        {"VISCII", "VISCII"},              {"MAC-CYRILLIC", "MAC-CYRILLIC"},
        {"MAC-CENTRALEUROPE", "MAC-CENTRALEUROPE"},
    };
    const QByteArray upper = name.toUpper();
    if (upper.startsWith("WINDOWS-"))
        return QStringLiteral("CP") + QString::fromLatin1(upper.mid(8));
    if (upper.startsWith("ISO-8859-"))
        return windowsNames.value(upper, QString::fromLatin1(upper));
    return windowsNames.value(upper);
}

QString DetectedCodePage(QByteArrayView sample)
{
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    if (uchardet_handle_data(detector.get(), sample.data(), size_t(sample.size())) != 0)
        return {};
    uchardet_data_end(detector.get());
    return CodePageOfDetectorName(uchardet_get_charset(detector.get()));
}

// Bytes of the sample the code page cannot decode, but for a code the
// sample's end may cut short; more than any sample holds for a code page
// the system does not know.
qsizetype UndecodableIn(QByteArrayView sample, const QString &codeset)
{
    const TCodePage *page = CodePageOf(codeset);
    if (!page)
        return sample.size() + 1;
    const std::unique_ptr<TCodePageDecoder> decoder = page->PieceDecoder();
    QString text;
    decoder->Decode(sample, false, text);
    return decoder->Escaped;
}

// The code pages that write the same languages as one Windows code page.
QString WindowsCodePageOfLanguages(const QString &codeset)
{
    static const QHash<QString, QString> windowsCodePages = {
        {"BIG5-HKSCS", "GB18030"},         {"EUC-TW", "GB18030"},       {"EUC-JP", "CP932"},
        {"ISO-8859-2", "CP1250"},          {"ISO-8859-16", "CP1250"},   {"IBM852", "CP1250"},
        {"MAC-CENTRALEUROPE", "CP1250"},   {"KOI8-R", "CP1251"},        {"ISO-8859-5", "CP1251"},
        {"IBM866", "CP1251"},              {"MAC-CYRILLIC", "CP1251"},  {"ISO-8859-15", "CP1252"},
        {"ISO-8859-7", "CP1253"},          {"ISO-8859-3", "CP1254"},    {"ISO-8859-6", "CP1256"},
        {"ISO-8859-13", "CP1257"},         {"ISO-8859-4", "CP1257"},    {"ISO-8859-10", "CP1257"},
        {"VISCII", "CP1258"},
    };
    const QString upper = codeset.toUpper();
    return windowsCodePages.value(upper, upper);
}

// The code pages of Chinese, Japanese and Korean, whose characters take two
// bytes or more.
bool IsEastAsian(const QString &codeset)
{
    static const QStringList eastAsian = {"GB18030", "BIG5-HKSCS", "CP932", "CP949", "EUC-JP", "EUC-TW"};
    return eastAsian.contains(codeset.toUpper());
}

// Whether a sample with so few bytes beyond ASCII is a close call between the
// two code pages: the detector weighs the letters around single-byte code
// pages' bytes, and tells Central European from Western in a line, but a
// few Chinese characters amid ASCII come out as any code page at all.
bool IsCloseCall(const QString &detected, const QString &preferred)
{
    return WindowsCodePageOfLanguages(detected) == WindowsCodePageOfLanguages(preferred) || IsEastAsian(preferred);
}

qsizetype BytesBeyondAscii(QByteArrayView sample)
{
    qsizetype count = 0;
    for (const char c : sample)
        count += static_cast<unsigned char>(c) >= 0x80;
    return count;
}

} // namespace

std::optional<TEncoding> Utf16ByZeroBytes(QByteArrayView sample)
{
    for (const bool bigEndian : {false, true})
        if (LooksLikeUtf16(ReadAsUtf16(sample, bigEndian), sample))
            return Utf16WithoutSignature(bigEndian);
    return std::nullopt;
}

QString LegacyCodesetOf(QByteArrayView sample, const QString &preferredCodeset)
{
    const TUtf8Counts utf8 = Utf8CountsOf(sample);
    if (utf8.Stray == 0 || utf8.MultiByte > utf8.Stray)
        return {};
    const QString detected = sample.size() < ShortestDetected ? QString() : DetectedCodePage(sample);
    QString chosen = preferredCodeset;
    qsizetype undecodableChosen = UndecodableIn(sample, preferredCodeset);
    if (!detected.isEmpty() && detected.compare(preferredCodeset, Qt::CaseInsensitive) != 0) {
        const qsizetype undecodable = UndecodableIn(sample, detected);
        const qsizetype beyondAscii = BytesBeyondAscii(sample);
        const bool closeCall = beyondAscii < CloseCallBytes && undecodableChosen <= undecodable &&
                               IsCloseCall(detected, preferredCodeset);
        // A single-byte code page reads nearly any bytes: against it the
        // detector's code page wins despite a few stray bytes (a damaged or
        // cut file), as its statistics saw the rest.
        const bool fewStrayBytes = undecodable * StrayBytesShare <= beyondAscii;
        if (!closeCall && (undecodable <= undecodableChosen || fewStrayBytes)) {
            chosen = detected;
            undecodableChosen = undecodable;
        }
    }
    return undecodableChosen < utf8.Stray ? chosen : QString();
}
