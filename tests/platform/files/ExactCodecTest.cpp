// Every byte comes back: for each encoding read, random files of valid text
// mixed with bytes that do not decode, with and without a final line break,
// are written back byte for byte, and an edit in one place leaves every other
// byte as it was. Fixtures for the damages once seen are made with iconv.
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/files/TextCodec.h"
#include "platform/files/codec/CodePage.h"

namespace {

QByteArray Iconv(const QString &text, const char *codeset)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                          QString::fromLatin1(codeset)});
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    EXPECT_EQ(iconv.exitCode(), 0) << codeset;
    return iconv.readAllStandardOutput();
}

QByteArray FromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

const char *const CodePages[] = {"GB18030", "BIG5-HKSCS", "CP950", "CP932", "CP949", "GBK", "CP874",
                                 "CP1250",  "CP1251",     "CP1252", "CP1253", "CP1254", "CP1255", "CP1256",
                                 "CP1257",  "CP1258"};

// The file's text read in the code page, bytes as they would be written when
// the code page has two codes for a character: an alias code comes back in
// the character's usual code (the documented exception).
QByteArray WithUsualCodes(const QByteArray &bytes, const QString &codeset)
{
    const QList<uint> aliases = AliasCodesOf(codeset);
    if (aliases.isEmpty())
        return bytes;
    const TCodePage *page = CodePageOf(codeset);
    const auto decodes = [&](QByteArrayView code) {
        QString text;
        return page->Decode(code, text) == 0;
    };
    QByteArray result;
    for (qsizetype i = 0; i < bytes.size();) {
        const uint pair = i + 1 < bytes.size() ? uint(uchar(bytes[i])) << 8 | uchar(bytes[i + 1]) : 0;
        if (i + 1 < bytes.size() && !decodes(bytes.sliced(i, 1)) && decodes(bytes.sliced(i, 2))) {
            QString text;
            page->Decode(bytes.sliced(i, 2), text);
            if (aliases.contains(pair))
                page->Encode(text, result);
            else
                result += bytes.sliced(i, 2);
            i += 2;
        } else {
            result += bytes[i++];
        }
    }
    return result;
}

// Random lines: characters of the encoding, bytes that may not decode, and
// one line-break convention, with or without a final break.
struct TRandomFile {
    QByteArray Bytes;
    QByteArray Signature;
};

QString RandomCharacters(QRandomGenerator &random, int count)
{
    static const char32_t pool[] = {U'a', U'Z', U'0', U' ', U'\t', U'é', U'ß', U'€', U'中', U'文', U'嘅', U'ア',
                                    U'한', U'ก', U'Ж', U'α', U'א', U'ơ', U'\u0301', U'\uFE10', U'\u9FB4',
                                    U'\U00020087', U'\U0001F600', U'\uE78D', U'\uE816', U'Ê', U'\u0304'};
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::fromUcs4(&pool[random.bounded(int(std::size(pool)))], 1);
    return text;
}

// Characters the encoding can hold, as its bytes.
QByteArray RandomValidBytes(QRandomGenerator &random, const TEncoding &encoding, int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i) {
        const QString c = RandomCharacters(random, 1);
        if (CanEncode(c, encoding))
            bytes += EncodeText(c, encoding).mid(SignatureOf(encoding).size());
    }
    return bytes;
}

TRandomFile MakeRandomFile(QRandomGenerator &random, const TEncoding &encoding)
{
    const bool utf16 = encoding.kind == TEncoding::UTF16LE || encoding.kind == TEncoding::UTF16BE;
    const QByteArray lineBreak = EncodeText(random.bounded(2) ? QStringLiteral("\r\n") : QStringLiteral("\n"), encoding)
                                     .mid(SignatureOf(encoding).size());
    TRandomFile file{{}, SignatureOf(encoding)};
    const int lines = random.bounded(1, 6);
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            file.Bytes += lineBreak;
        const int pieces = random.bounded(0, 6);
        for (int piece = 0; piece < pieces; ++piece) {
            if (random.bounded(3) > 0) {
                file.Bytes += RandomValidBytes(random, encoding, random.bounded(1, 5));
            } else if (utf16) {
                // A lone surrogate.
                const char16_t unit = char16_t(0xD800 + random.bounded(0x800));
                file.Bytes += encoding.kind == TEncoding::UTF16LE ? QByteArray{char(unit & 0xFF), char(unit >> 8)}
                                                                  : QByteArray{char(unit >> 8), char(unit & 0xFF)};
            } else {
                file.Bytes += char(random.bounded(0x80, 0x100));
            }
        }
    }
    if (random.bounded(2))
        file.Bytes += lineBreak;
    if (utf16 && random.bounded(4) == 0)
        file.Bytes += char(random.bounded(0x100)); // odd length
    return file;
}

// A place to type at: not inside a surrogate pair or a line break, nor
// before a combining mark.
qsizetype RandomEditPlace(QRandomGenerator &random, const QString &text)
{
    for (;;) {
        const qsizetype at = random.bounded(text.size() + 1);
        if (at > 0 && at < text.size() &&
            ((text[at - 1].isHighSurrogate() && text[at].isLowSurrogate()) || (text[at - 1] == u'\r' && text[at] == u'\n') ||
             text[at].isMark()))
            continue;
        return at;
    }
}

void CheckRoundTrips(const TEncoding &encoding, const QString &ansiCodeset, quint32 seed)
{
    QRandomGenerator random(seed);
    for (int round = 0; round < 300; ++round) {
        const TRandomFile file = MakeRandomFile(random, encoding);
        const QByteArray bytes = file.Signature + file.Bytes;
        SCOPED_TRACE(bytes.toHex().toStdString());
        const TDecodedText decoded = DecodeText(bytes, ansiCodeset);
        ASSERT_EQ(decoded.Encoding, encoding);
        const QByteArray expected = encoding.kind == TEncoding::Ansi ? WithUsualCodes(bytes, encoding.Codeset) : bytes;
        ASSERT_EQ(EncodeText(decoded.Text, decoded.Encoding, decoded.LineBreaks).toHex(), expected.toHex());

        // Typing in one place leaves every other byte as it was.
        const qsizetype at = RandomEditPlace(random, decoded.Text);
        const QString before = decoded.Text.left(at);
        const QString after = decoded.Text.mid(at);
        const QByteArray head = EncodeText(before, decoded.Encoding, decoded.LineBreaks);
        const QByteArray tail = EncodeText(after, TEncoding::AnsiOf(QString()) == decoded.Encoding ? decoded.Encoding
                                                                                                      : decoded.Encoding,
                                           decoded.LineBreaks)
                                    .mid(SignatureOf(decoded.Encoding).size());
        ASSERT_EQ((head + tail).toHex(), expected.toHex());
        const QByteArray edited = EncodeText(before + QStringLiteral("Ab") + after, decoded.Encoding, decoded.LineBreaks);
        const QByteArray typed = EncodeText(QStringLiteral("Ab"), decoded.Encoding).mid(SignatureOf(decoded.Encoding).size());
        ASSERT_EQ(edited.toHex(), (head + typed + tail).toHex());
    }
}

TEST(ExactCodec, UnicodeFilesOfRandomTextAndBadBytesComeBackByteForByte)
{
    CheckRoundTrips({TEncoding::UTF8, {}}, QStringLiteral("UTF-8"), 1);
    CheckRoundTrips({TEncoding::UTF16LE, {}}, QStringLiteral("UTF-8"), 2);
    CheckRoundTrips({TEncoding::UTF16BE, {}}, QStringLiteral("UTF-8"), 3);
}

TEST(ExactCodec, CodePageFilesOfRandomTextAndBadBytesComeBackByteForByte)
{
    quint32 seed = 10;
    for (const char *codeset : CodePages) {
        SCOPED_TRACE(codeset);
        CheckRoundTrips(TEncoding::AnsiOf(QString::fromLatin1(codeset)), QString::fromLatin1(codeset), seed++);
    }
}

// A file without a final line break keeps its last character, and a letter
// with a separate combining mark stays two characters.
TEST(ExactCodec, CodePagesWithCombiningMarksNeitherDropNorCompose)
{
    struct Case {
        const char *codeset;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"CP1258", QByteArray("Vi\xEAt Nam"), QStringLiteral("Viêt Nam")},
        {"CP1258", QByteArray("A\xEC"), QStringLiteral("A\u0301")},
        {"CP1258", QByteArray("\xC1"), QStringLiteral("\u00C1")},
        {"CP1255", QByteArray("\xF9\xD1"), QStringLiteral("\u05E9\u05C1")},
        {"CP1255", QByteArray("\xF9"), QStringLiteral("\u05E9")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const TDecodedText decoded = DecodeText(c.bytes, QString::fromLatin1(c.codeset));
        EXPECT_EQ(decoded.UndecodableBytes, 0);
        EXPECT_EQ(decoded.Text.size(), c.bytes.size()); // one character per byte
        EXPECT_EQ(decoded.Text.right(1), c.text.right(1));
        EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding), c.bytes);
    }
    EXPECT_EQ(DecodeText(QByteArray("A\xEC"), "CP1258").Text, QStringLiteral("A\u0301"));
}

// The four-byte codes glibc refuses, and the two codes of six supplementary
// characters, each read and written back as itself (GB18030-2022).
TEST(ExactCodec, Gb18030FollowsItsCurrentStandard)
{
    struct Case {
        const char *hex;
        char32_t character;
    } cases[] = {
        {"84318236", 0xE78D},  {"82359037", 0xE81E},  {"a6d9", 0xFE10},     {"fe59", 0x9FB4},
        {"fe51", 0xE816},      {"95329031", 0x20087}, {"fe52", 0xE817},     {"95329033", 0x20089},
        {"fe53", 0xE818},      {"95329730", 0x200CC}, {"fe6c", 0xE831},     {"9536b937", 0x215D7},
        {"fe76", 0xE83B},      {"9630ba35", 0x2298F}, {"fe91", 0xE855},     {"9635b630", 0x241FE},
        {"8431a439", 0xFFFF},  {"e3329a35", 0x10FFFF}, {"81308130", 0x80},  {"a1a1", 0x3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.hex);
        const QByteArray bytes = FromHex(c.hex);
        const TDecodedText decoded = DecodeText(bytes, "GB18030");
        EXPECT_EQ(decoded.UndecodableBytes, 0);
        EXPECT_EQ(decoded.Text, QString::fromUcs4(&c.character, 1));
        EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding).toHex(), bytes.toHex());
    }
    // Every two-byte code reads as glibc reads it, but for the six whose
    // supplementary characters have four-byte codes of their own.
    const QList<QByteArray> ownCodes = {"fe51", "fe52", "fe53", "fe6c", "fe76", "fe91"};
    int compared = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const QByteArray code{char(lead), char(trail)};
            if (trail == 0x7F || ownCodes.contains(code.toHex()))
                continue;
            const TDecodedText decoded = DecodeText(code, "GB18030");
            ASSERT_EQ(EncodeText(decoded.Text, decoded.Encoding).toHex(), code.toHex());
            if (decoded.UndecodableBytes == 0)
                ++compared;
        }
    }
    EXPECT_EQ(compared, 126 * 190);
}

TEST(ExactCodec, Gb18030FileRoundTripsWhereGlibcLosesIt)
{
    const QByteArray file = Iconv(QStringLiteral("中文\n"), "GB18030") + FromHex("84318236") + "\n" +
                            FromHex("fe51") + FromHex("95329031");
    const TDecodedText decoded = DecodeText(file, "UTF-8", "GB18030");
    EXPECT_EQ(decoded.Encoding, TEncoding::AnsiOf("GB18030"));
    EXPECT_EQ(decoded.UndecodableBytes, 0);
    EXPECT_TRUE(decoded.Text.startsWith(QStringLiteral("中文\r\n")));
    EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding, decoded.LineBreaks), file);
}

TEST(ExactCodec, TraditionalChineseReadsBig5HkscsAndKeepsWhatItDoesNotKnow)
{
    // 嘅 (9D EF) is Big5-HKSCS, not CP950.
    const QByteArray file = Iconv(QStringLiteral("繁體中文"), "BIG5") + FromHex("9def") + "\xFF";
    const TDecodedText decoded = DecodeText(file, "UTF-8", "BIG5-HKSCS");
    EXPECT_EQ(decoded.Encoding, TEncoding::AnsiOf("BIG5-HKSCS"));
    EXPECT_EQ(decoded.Text, WithEscapes(QStringLiteral("繁體中文嘅{FF}")));
    EXPECT_EQ(decoded.UndecodableBytes, 1);
    EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding), file);
    // Its letters with a combining mark (88 62: Ê and U+0304) stay one code.
    const QByteArray marks = FromHex("88628866");
    const TDecodedText withMarks = DecodeText(marks, "BIG5-HKSCS");
    EXPECT_EQ(withMarks.Text, QStringLiteral("\u00CA\u0304\u00CA"));
    EXPECT_EQ(EncodeText(withMarks.Text, withMarks.Encoding), marks);
}

TEST(ExactCodec, AStrayByteInAUtf8FileIsKeptAndTheRestReadsAsUtf8)
{
    const QByteArray file = QStringLiteral("一个文件，一个错字节：").toUtf8() + "\xFF" + QStringLiteral("完。\n").toUtf8();
    const TDecodedText decoded = DecodeText(file, "UTF-8", "CP1252");
    EXPECT_EQ(decoded.Encoding, TEncoding::AnsiOf("UTF-8"));
    EXPECT_EQ(decoded.Text, WithEscapes(QStringLiteral("一个文件，一个错字节：{FF}完。\r\n")));
    EXPECT_EQ(decoded.UndecodableBytes, 1);
    EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding, decoded.LineBreaks), file);
}

// The codes of CP950 that Windows reads as a character it writes in another
// code: the complete list, as docs/RELIABILITY.md gives it.
TEST(ExactCodec, Cp950sAliasCodesAreTheDocumentedOnes)
{
    QStringList codes;
    for (uint code : AliasCodesOf(QStringLiteral("CP950")))
        codes << QString::number(code, 16).toUpper();
    EXPECT_EQ(codes.join(u' '), QStringLiteral("A2CC A2CE F9E9 F9EA F9EB F9F9 F9FA F9FB F9FC F9FD"));
    // Big5-HKSCS writes box drawing in CP950's codes, as Big5 files have it.
    QStringList hkscs;
    for (uint code : AliasCodesOf(QStringLiteral("BIG5-HKSCS")))
        hkscs << QString::number(code, 16).toUpper();
    EXPECT_EQ(hkscs.join(u' '), QStringLiteral("F9E9 F9EA F9EB F9F9 F9FA F9FB F9FC F9FD"));
    EXPECT_TRUE(AliasCodesOf(QStringLiteral("CP1252")).isEmpty());
}

TEST(ExactCodec, TheDominantLineBreakConventionIsKept)
{
    struct Case {
        QByteArray bytes;
        TLineBreaks lineBreaks;
    } cases[] = {
        {"a\nb\nc\rd\n", TLineBreaks::Lf},     {"a\r\nb\r\nc\nd", TLineBreaks::CrLf}, {"a\nb\r\n", TLineBreaks::CrLf},
        {"a\rb\rc\n", TLineBreaks::Cr},        {"abc", TLineBreaks::CrLf},           {"\n", TLineBreaks::Lf},
        {"\r", TLineBreaks::Cr},                {"a\rb\r\nc\nd", TLineBreaks::CrLf},  {"a\rb\rc\r\nd\n", TLineBreaks::CrLf},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DecodeText(c.bytes, "UTF-8").LineBreaks, c.lineBreaks) << c.bytes.toStdString();
}

} // namespace
