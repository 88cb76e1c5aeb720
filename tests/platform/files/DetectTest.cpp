// Guessing the encoding of a file without a signature: UTF-16 by its zero
// bytes, and never a file that only looks a little like UTF-16; a file so
// recognised is written back without a signature, byte for byte. A legacy
// file is read in its code page in any interface language, the interface's
// own code page deciding a close call.
#include <QStringEncoder>
#include <algorithm>
#include <gtest/gtest.h>

#include "DetectionCorpus.h"
#include "Fixtures.h"
#include "platform/LineBreaks.h"
#include "platform/System.h"
#include "platform/files/TextCodec.h"
#include "platform/files/codec/CodePage.h"
#include "platform/files/codec/Detect.h"

namespace {

QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes += char(bigEndian ? c.unicode() >> 8 : c.unicode() & 0xFF);
        bytes += char(bigEndian ? c.unicode() & 0xFF : c.unicode() >> 8);
    }
    return bytes;
}

QByteArray Repeated(const QByteArray &bytes, int times)
{
    return bytes.repeated(times);
}

QByteArray Binary(int length, quint32 seed)
{
    QByteArray bytes;
    for (int i = 0; i < length; ++i) {
        seed = seed * 1103515245 + 12345;
        bytes += char(seed >> 16);
    }
    return bytes;
}

const QString ChineseLines = QStringLiteral("一个人走在路上，看见天上的云。\r\n他说：这是第12行。\r\n上下左右，一二三。\r\n");

TEST(Detect, Utf16WithoutSignatureIsRecognisedByItsZeroBytes)
{
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"English lines", Utf16(QStringLiteral("hello world\r\nsecond line\r\n"), false)},
        {"two letters and a line break", QByteArray("h\0i\0\r\0\n\0", 8)},
        {"Chinese lines", Utf16(ChineseLines, false)},
        {"Chinese lines with LF", Utf16(QString(ChineseLines).remove(u'\r'), false)},
        {"a supplementary character", Utf16(QStringLiteral("a\U0001F600b\r\n"), false)},
        {"odd length", QByteArray("h\0i\0\r\0\n\0!", 9)},
        {"cut in a surrogate pair", Utf16(QStringLiteral("abcd\U0001F600"), false).chopped(2)},
    };
    for (const auto &c : cases) {
        for (const bool bigEndian : {false, true}) {
            QByteArray bytes = c.Bytes;
            if (bigEndian)
                for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                    std::swap(bytes[i], bytes[i + 1]);
            SCOPED_TRACE(std::string(c.Name) + (bigEndian ? " BE" : " LE"));
            EXPECT_EQ(Utf16ByZeroBytes(bytes), Utf16WithoutSignature(bigEndian));
            EXPECT_EQ(DecodeText(bytes, "UTF-8", "CP1252").Encoding, Utf16WithoutSignature(bigEndian));
        }
    }
}

TEST(Detect, WhatOnlyLooksALittleLikeUtf16IsNeverTakenForIt)
{
    const QByteArray gbk = Bytes({0xD6, 0xD0, 0xCE, 0xC4, 0xCE, 0xC4, 0xB1, 0xBE, '\r', '\n'});
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"empty", {}},
        {"one NUL", QByteArray(1, '\0')},
        {"two NULs", QByteArray(2, '\0')},
        {"a letter and a NUL", QByteArray("a\0", 2)},
        {"a NUL and a letter", QByteArray("\0a", 2)},
        {"odd and tiny", QByteArray("a\0b", 3)},
        {"two letters", QByteArray("h\0i\0", 4)},
        {"NULs around a line break", QByteArray("a\0b\r\n\0", 6)},
        {"all zeros", QByteArray(4096, '\0')},
        {"ASCII", "hello world\r\nsecond line\r\n"},
        {"Chinese UTF-8", ChineseLines.toUtf8()},
        {"UTF-8 ending in a NUL", QByteArray("hello world\n\0", 13)},
        {"UTF-8 with NUL separators", QByteArray("key\0value\0name\0Scrivane\0\n", 25)},
        {"Chinese UTF-8 with NULs", ChineseLines.toUtf8() + QByteArray("\0x\0y\0", 5) + ChineseLines.toUtf8()},
        {"ASCII then NUL-spaced letters", QByteArray("a\0b\0", 4) + " and then a long line of plain text\n"},
        {"a run of NULs", QByteArray("abc") + QByteArray(64, '\0') + "def"},
        {"GBK with NULs", Repeated(gbk, 8) + QByteArray("a\0b\0", 4) + Repeated(gbk, 8)},
        {"little-endian numbers", Repeated(Bytes({0x41, 0, 0, 0, 0x07, 0, 0, 0}), 32)},
        {"16-bit counters", [] {
             QByteArray bytes;
             for (int i = 0; i < 256; ++i)
                 bytes += Bytes({i, 0});
             return bytes;
         }()},
        {"an image header", Bytes({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, '\r', 'I', 'H', 'D', 'R', 0, 0,
                                   1, 0, 0, 0, 1, 0, 8, 6, 0, 0, 0})},
        {"random bytes", Binary(4096, 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Utf16ByZeroBytes(c.Bytes), std::nullopt);
        EXPECT_FALSE(IsUtf16Encoding(DecodeText(c.Bytes, "UTF-8", "CP1252").Encoding));
    }
}

// The file is saved as it was read: without a signature, in its byte order,
// with its line breaks; typing changes only the bytes typed.
TEST(Detect, Utf16WithoutSignatureComesBackByteForByte)
{
    for (const bool bigEndian : {false, true}) {
        for (const QString &text : {ChineseLines, QStringLiteral("plain\nlines\nonly LF\n"),
                                    QStringLiteral("no break at the end\r\nx")}) {
            const QByteArray file = Utf16(text, bigEndian);
            SCOPED_TRACE(file.toHex().toStdString());
            const TDecodedText decoded = DecodeText(file, "UTF-8", "GB18030");
            ASSERT_EQ(decoded.Encoding, Utf16WithoutSignature(bigEndian));
            EXPECT_EQ(decoded.UndecodableBytes, 0);
            EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding, decoded.LineBreaks), file);
            EXPECT_EQ(EncodeText(decoded.Text + u'x', decoded.Encoding, decoded.LineBreaks),
                      file + Utf16(QStringLiteral("x"), bigEndian));
        }
    }
}

// A recorded encoding is read as it is: nothing is guessed without a legacy
// code page (the recovery record reads its base so).
TEST(Detect, NothingIsGuessedWithoutALegacyCodePage)
{
    const QByteArray file = Utf16(QStringLiteral("hello\r\n"), false);
    EXPECT_EQ(DecodeText(file, "UTF-8").Encoding, TEncoding::AnsiOf("UTF-8"));
    EXPECT_EQ(DecodeText(file, "UTF-16LE").Text, QStringLiteral("hello\r\n"));
}

// The corpus's files that no detector reads right: ISO-8859-15 is taken for
// CP1252 (a euro sign and an oe ligature are all that differ), and a one-line
// Polish sentence of five letters beyond ASCII for Western European.
bool IsKnownMiss(const TCorpusFile &file)
{
    return file.Codeset == QLatin1String("ISO-8859-15") || (file.Locale == QLatin1String("pl_PL") && !file.Long);
}

qsizetype BytesBeyondAscii(const QByteArray &bytes)
{
    return std::count_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool ReadsWhole(const QByteArray &bytes, const QString &codeset)
{
    QString text;
    return CodePageOf(codeset)->Decode(bytes, text) == 0;
}

// In a Chinese interface a file with few bytes beyond ASCII is a close call
// whatever the detector says, and read in GB18030 where that reads it whole.
TEST(Detect, LegacyFilesReadInTheirCodePageInAnyInterfaceLanguage)
{
    for (const TCorpusFile &file : DetectionCorpus()) {
        ASSERT_FALSE(file.Bytes.isEmpty()) << file.Codeset.toStdString();
        for (const QString &legacy : {QStringLiteral("CP1252"), QStringLiteral("GB18030"),
                                      LegacyCodesetOfLanguage(LanguageIdOfLocale(file.Locale))}) {
            SCOPED_TRACE((file.Codeset + u' ' + file.Locale + (file.Long ? " long in " : " short in ") + legacy)
                             .toStdString());
            const TDecodedText decoded = DecodeText(file.Bytes, "UTF-8", legacy);
            EXPECT_EQ(decoded.Encoding.kind, TEncoding::Ansi);
            EXPECT_EQ(decoded.UndecodableBytes, 0);
            if (legacy == QLatin1String("GB18030") && BytesBeyondAscii(file.Bytes) < CloseCallBytes &&
                ReadsWhole(file.Bytes, legacy))
                EXPECT_EQ(decoded.Encoding, TEncoding::AnsiOf(legacy));
            else if (!IsKnownMiss(file))
                EXPECT_TRUE(ReadsAsWritten(file, decoded.Text)) << decoded.Encoding.Codeset.toStdString();
        }
    }
}

// A few Chinese characters could be Big5 or GB18030: the interface language
// decides. A paragraph is read in the code page it is in.
TEST(Detect, TheInterfaceLanguagesCodePageDecidesACloseCall)
{
    const QByteArray big5 = Bytes({0xC1, 0x63, 0xC5, 0xE9, 0xA4, 0xA4, 0xA4, 0xE5}); // 繁體中文
    EXPECT_EQ(DecodeText(big5, "UTF-8", "GB18030").Encoding, TEncoding::AnsiOf("GB18030"));
    EXPECT_EQ(DecodeText(big5, "UTF-8", "BIG5-HKSCS").Encoding, TEncoding::AnsiOf("BIG5-HKSCS"));
    for (const TCorpusFile &file : DetectionCorpus())
        if (file.Long && (file.Codeset == QLatin1String("BIG5-HKSCS") || file.Codeset == QLatin1String("GB18030")))
            for (const char *legacy : {"GB18030", "BIG5-HKSCS"})
                EXPECT_EQ(DecodeText(file.Bytes, "UTF-8", legacy).Encoding, TEncoding::AnsiOf(file.Codeset))
                    << legacy;
}

// A program's source or settings with a few Chinese characters in comments
// or strings: too few for the detector (it names Central European, Greek or
// Cyrillic code pages for them), so the Chinese interface's code page reads
// them.
TEST(Detect, AFewChineseCharactersAmidAsciiReadInTheChineseInterfacesCodePage)
{
    const struct {
        const char *Text;
        const char *MadeAs;
        const char *Legacy;
    } cases[] = {
        {"Chapter 1: the title is 繁體 and more text here in English.\n", "GBK", "GB18030"},
        {"name = \"张三\"  # the user name for the login screen\n", "GBK", "GB18030"},
        {"int x = 0; // 計數器 counter used below in the loop\n", "BIG5", "BIG5-HKSCS"},
        {"title = \"繁體中文\"  # shown in the window caption\n", "BIG5", "BIG5-HKSCS"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.Text);
        QStringEncoder encoder(c.MadeAs);
        const TDecodedText decoded = DecodeText(encoder.encode(text), "UTF-8", c.Legacy);
        EXPECT_EQ(decoded.Encoding, TEncoding::AnsiOf(c.Legacy)) << c.Text;
        EXPECT_EQ(decoded.Text, WithCrLfBreaks(text)) << c.Text;
    }
}

// A damaged Chinese file, one stray byte amid its text, is still read as
// Chinese in any interface language, the byte kept.
TEST(Detect, AStrayByteDoesNotHideAChineseCodePage)
{
    const struct {
        const char *Codeset;
        QString Lines;
    } files[] = {{"GB18030", ChineseLines},
                 {"BIG5-HKSCS", QStringLiteral("一個人走在路上，看見天上的雲。\r\n他說：這是第12行。\r\n上下左右，一二三。\r\n")}};
    for (const auto &[codeset, lines] : files) {
        QStringEncoder encoder(codeset);
        const QByteArray text = encoder.encode(lines);
        for (const char *legacy : {"CP1252", "CP1251", "GB18030"}) {
            const QByteArray damaged = text.left(20) + '\xFF' + text.mid(20);
            const TDecodedText decoded = DecodeText(damaged, "UTF-8", legacy);
            EXPECT_EQ(decoded.Encoding, TEncoding::AnsiOf(codeset)) << codeset << " in " << legacy;
            EXPECT_EQ(decoded.UndecodableBytes, 1) << codeset << " in " << legacy;
        }
    }
}

// What decides is in the first bytes beyond ASCII, however late they come;
// a UTF-8 file with a stray byte stays UTF-8.
TEST(Detect, ALegacyFileIsFoundBeyondALongAsciiStart)
{
    QByteArray gbk;
    for (const TCorpusFile &file : DetectionCorpus())
        if (file.Long && file.Codeset == QLatin1String("GB18030"))
            gbk = file.Bytes;
    const QByteArray ascii = QByteArray("plain ASCII line\n").repeated(DetectionSampleLength / 8);
    const TDecodedText decoded = DecodeText(ascii + gbk, "UTF-8", "CP1252");
    EXPECT_EQ(decoded.Encoding, TEncoding::AnsiOf("GB18030"));
    EXPECT_EQ(decoded.UndecodableBytes, 0);
    EXPECT_EQ(DecodeText(ascii + ChineseLines.toUtf8() + "\xFF", "UTF-8", "GB18030").Encoding,
              TEncoding::AnsiOf("UTF-8"));
}

} // namespace
