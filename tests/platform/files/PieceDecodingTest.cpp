// A file decoded a piece at a time gives exactly the text (and the checksum
// of the text) decoding it whole gives, wherever the pieces end: inside a
// character of several bytes, a surrogate pair, a CR LF or a run of
// undecodable bytes. A file too large is refused without reading it all.
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unistd.h>

#include "Fixtures.h"
#include "platform/files/Checksum.h"
#include "platform/Exceptions.h"
#include "platform/LineBreaks.h"
#include "platform/edit/Memo.h"
#include "platform/files/TextCodec.h"
#include "platform/files/TextFile.h"
#include "platform/files/codec/ByteEscapes.h"
#include "platform/files/codec/PieceDecoding.h"

namespace {

TByteSource SourceOf(const QByteArray &bytes, qsizetype &at)
{
    return {[&bytes, &at](char *buffer, qsizetype size) {
                const qsizetype got = std::min(size, bytes.size() - at);
                std::copy_n(bytes.constData() + at, got, buffer);
                at += got;
                return got;
            },
            [&at] { at = 0; }, bytes.size()};
}

// Also checks the line starts counted on the way: one after every LF of
// the text, where every line break is CR LF.
TDecodedText DecodedInPieces(const QByteArray &bytes, const QString &ansi, const QString &legacy,
                             qsizetype pieceLength)
{
    qsizetype at = 0;
    std::vector<std::uint32_t> lineStarts;
    TDecodedText decoded =
        DecodeTextInPieces(SourceOf(bytes, at), ansi, legacy, TMemo::Capacity, pieceLength, &lineStarts);
    std::vector<std::uint32_t> afterLineFeeds;
    for (qsizetype i = 0; i < decoded.Text.size(); ++i)
        if (decoded.Text[i] == u'\n')
            afterLineFeeds.push_back(std::uint32_t(i + 1));
    EXPECT_EQ(lineStarts, afterLineFeeds) << pieceLength;
    EXPECT_EQ(decoded.TextCrc, TCrc32().AddUnits(decoded.Text).Value()) << pieceLength;
    return decoded;
}

// Text with every kind of line break and characters of one to four bytes
// (or units), in the encoding, with undecodable bytes among them.
QByteArray MixedFile(QRandomGenerator &random, const QByteArray &signature, const QList<QByteArray> &parts)
{
    QByteArray bytes = signature;
    for (int i = 0; i < 200; ++i)
        bytes += parts[random.bounded(int(parts.size()))];
    return bytes;
}

QList<QByteArray> Utf16Parts(bool bigEndian)
{
    QList<QByteArray> parts;
    for (const QString &text : {QStringLiteral("a"), QStringLiteral("中"), QStringLiteral("\r\n"), QStringLiteral("\r"),
                                QStringLiteral("\n"), QStringLiteral("\U0001F600"), QStringLiteral("\u00E9")}) {
        QByteArray bytes;
        for (const QChar c : text) {
            // Byte by byte: QByteArray{char, char} is a run of one repeated byte.
            bytes += char(bigEndian ? c.unicode() >> 8 : c.unicode() & 0xFF);
            bytes += char(bigEndian ? c.unicode() & 0xFF : c.unicode() >> 8);
        }
        parts << bytes;
    }
    parts << (bigEndian ? QByteArray("\xD8\x3D", 2) : QByteArray("\x3D\xD8", 2)); // a lone high surrogate
    parts << (bigEndian ? QByteArray("\xDC\x00", 2) : QByteArray("\x00\xDC", 2)); // a lone low surrogate
    return parts;
}

TEST(PieceDecoding, EveryPieceLengthGivesTheTextOfTheWhole)
{
    const QList<QByteArray> ascii{"a", "Z ", "\r\n", "\r", "\n"};
    const QList<QByteArray> utf8 = ascii + QList<QByteArray>{"\xE4\xB8\xAD", "\xC3\xA9", "\xF0\x9F\x98\x80",
                                                              "\xEF\xBB\xBF", "\x80", "\xE4\xB8", "\xFF", "\xF0\x9F"};
    const QList<QByteArray> gbk = ascii + QList<QByteArray>{"\xD6\xD0", "\xCE\xC4", "\x81", "\xFF", "\xA1"};
    const QList<QByteArray> gb18030 = gbk + QList<QByteArray>{"\x81\x30\x81\x30", "\x95\x32\x82\x36", "\x81\x30"};
    const QList<QByteArray> big5 = ascii + QList<QByteArray>{"\xA4\xA4", "\x88\x62", "\x88\x64", "\xF9\xF9", "\xA4"};
    const struct {
        QByteArray Signature;
        QList<QByteArray> Parts;
        QString Ansi;
        QString Legacy;
    } cases[] = {
        {"\xEF\xBB\xBF", utf8, "UTF-8", "GB18030"},
        {{}, utf8, "UTF-8", "GB18030"},
        {{}, utf8 + gbk + gbk, "UTF-8", "GB18030"}, // mostly GB18030: read in the legacy code page
        {{}, utf8, "UTF-8", {}},
        {"\xFF\xFE", Utf16Parts(false), "UTF-8", {}},
        {"\xFE\xFF", Utf16Parts(true), "UTF-8", {}},
        {{}, gbk, "GBK", {}},
        {{}, gb18030, "GB18030", {}},
        {{}, big5, "BIG5-HKSCS", {}},
        {{}, utf8, "CP1252", {}},
        {{}, utf8, "NO-SUCH-CODE-PAGE", {}},
    };
    QRandomGenerator random(21);
    QSet<QString> encodings;
    for (const auto &c : cases) {
        for (int file = 0; file < 20; ++file) {
            QByteArray bytes = MixedFile(random, c.Signature, c.Parts);
            if (c.Signature.startsWith('\xFF') || c.Signature.startsWith('\xFE'))
                bytes += QByteArray(file % 2, 'x'); // odd length
            SCOPED_TRACE(bytes.toHex().toStdString() + " in " + c.Ansi.toStdString());
            const TDecodedText whole = DecodedInPieces(bytes, c.Ansi, c.Legacy, bytes.size() + 1);
            encodings << whole.Encoding.DisplayName();
            EXPECT_EQ(whole.Text, DecodeText(bytes, c.Ansi, c.Legacy).Text);
            const qsizetype pieceLengths[] = {1, 2, 3, random.bounded(4, 64)};
            for (const qsizetype pieceLength : pieceLengths) {
                const TDecodedText pieces = DecodedInPieces(bytes, c.Ansi, c.Legacy, pieceLength);
                ASSERT_EQ(pieces.Text, whole.Text) << pieceLength;
                EXPECT_EQ(pieces.Encoding, whole.Encoding);
                EXPECT_EQ(pieces.LineBreaks, whole.LineBreaks);
                EXPECT_EQ(pieces.UndecodableBytes, whole.UndecodableBytes);
            }
        }
    }
    // Some files of mostly GB18030 bytes were read in the legacy code page.
    EXPECT_TRUE(encodings.contains(QStringLiteral("GB18030")));
}

// Every byte of what the converter cannot decode becomes its escape, all
// of them in one write.
void EscapeEveryByte(const void *, UConverterToUnicodeArgs *args, const char *bytes, int32_t length,
                     UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR) // a reset, a close or a clone
        return;
    QString escapes;
    for (const char byte : QByteArrayView(bytes, length))
        escapes += QChar(EscapeOfByte(static_cast<unsigned char>(byte)));
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, reinterpret_cast<const UChar *>(escapes.utf16()), int32_t(escapes.size()), 0, error);
}

// ICU's converter alone on the whole file, with every line break made CR LF.
QString Gb18030ByConverter(const QByteArray &bytes)
{
    UErrorCode error = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("gb18030", &error);
    ucnv_setToUCallBack(converter, EscapeEveryByte, nullptr, nullptr, nullptr, &error);
    QString text(bytes.size() + 1, Qt::Uninitialized);
    UChar *out = reinterpret_cast<UChar *>(text.data());
    const char *in = bytes.constData();
    ucnv_toUnicode(converter, &out, out + text.size(), &in, in + bytes.size(), nullptr, true, &error);
    EXPECT_TRUE(U_SUCCESS(error));
    ucnv_close(converter);
    text.truncate(out - reinterpret_cast<UChar *>(text.data()));
    return WithCrLfBreaks(text);
}

// GB18030's codes of one and two bytes are read from a table, the others by
// ICU's converter: where the reading passes from one to the other (a code of
// four bytes, a byte that does not decode, a lead byte before a line break
// or a digit, a piece's end) the text is the converter's own. (The parts
// never make one of the codes the 2022 edition changed, which the converter
// alone reads in the 2005 edition.)
TEST(PieceDecoding, Gb18030ReadsAsItsConverterAlone)
{
    const QList<QByteArray> parts{"a", "Z ", "0", "9", "\r\n", "\r", "\n", "\xD6\xD0", "\xCE\xC4", "\x81\x40", "\xFD\xA1",
                                  "\x81", "\xA1", "\x80", "\xFF", "\x81\x30\x81\x30", "\x95\x32\x82\x36",
                                  "\x90\x30\x81\x30", "\x81\x30", "\x95\x32\x82", "\xE3\x32\x9A\x35"};
    QRandomGenerator random(18030);
    for (int file = 0; file < 200; ++file) {
        const QByteArray bytes = MixedFile(random, {}, parts);
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString expected = Gb18030ByConverter(bytes);
        ASSERT_EQ(DecodeText(bytes, QStringLiteral("GB18030")).Text, expected);
        for (const qsizetype pieceLength : {1, 2, 3, random.bounded(4, 64)})
            ASSERT_EQ(DecodedInPieces(bytes, QStringLiteral("GB18030"), {}, pieceLength).Text, expected);
    }
}

// A text of tens of megabytes has the room ahead of the decoder touched
// while it decodes; with many lone line feeds it outgrows the room first
// reserved and moves.
TEST(PieceDecoding, ALargeTextIsDecodedExactly)
{
    const struct {
        QByteArray Bytes;
        QString Text;
    } chinese{"\xE4\xB8\xAD\xE6\x96\x87 text\r\n", QStringLiteral("中文 text\r\n")},
        lineFeeds{"a\n\n", QStringLiteral("a\r\n\r\n")}, crs{"\r", QStringLiteral("\r\n")};
    for (const auto &parts : {QList{chinese, lineFeeds}, QList{lineFeeds, crs}}) {
        QRandomGenerator random(7);
        QByteArray bytes;
        QString expected;
        while (bytes.size() < (20 << 20)) {
            const auto &part = parts[random.bounded(100) < 90 ? 0 : 1];
            bytes += part.Bytes;
            expected += part.Text;
        }
        qsizetype at = 0;
        const TDecodedText decoded = DecodeTextInPieces(SourceOf(bytes, at), QStringLiteral("UTF-8"), {},
                                                        TMemo::Capacity);
        EXPECT_TRUE(decoded.Text == expected);
        EXPECT_EQ(decoded.TextCrc, TCrc32().AddUnits(expected).Value());
    }
}

qint64 PeakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

QString CapacityRefusalOf(const QString &path, qint64 capacity)
{
    try {
        ReadTextFile(path, capacity, QStringLiteral("UTF-8"), QStringLiteral("GB18030"));
    } catch (const EOutOfResources &e) {
        return e.Message();
    }
    return {};
}

// A UTF-16 file holds at least one code unit for every two bytes: one too
// large is refused by its size, before anything but its signature is read.
TEST(PieceDecoding, AUtf16FileBeyondTheCapacityIsRefusedUnread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("sparse-utf16.txt");
    WriteBytes(path, QByteArray("\xFF\xFE"));
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), 2 * TMemo::Capacity + 4), 0);
    const qint64 peakBefore = PeakResidentBytes();
    EXPECT_EQ(CapacityRefusalOf(path, TMemo::Capacity), QStringLiteral("Text exceeds memo capacity"));
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(PeakResidentBytes() - peakBefore, 64 << 20);
#endif
}

// Zeros are valid UTF-8: a file that may not fit is counted first, keeping
// nothing, and refused as soon as the count passes the capacity, with the
// bytes read just beyond it; no text of the capacity's size is ever held.
TEST(PieceDecoding, AUtf8FileBeyondTheCapacityIsRefusedWhenCountingPassesIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("sparse.txt");
    const qint64 capacity = 256 << 20;
    WriteBytes(path, {});
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), MaxFileBytesForText(capacity) - 1), 0);
    const qint64 peakBefore = PeakResidentBytes();
    EXPECT_EQ(CapacityRefusalOf(path, capacity), QStringLiteral("Text exceeds memo capacity"));
#ifndef __SANITIZE_ADDRESS__
    // A piece of bytes and its units, not the text.
    EXPECT_LT(PeakResidentBytes() - peakBefore, 16 << 20);
#endif
}

// Counted first (a file larger than the capacity) or kept from the start, a
// text is measured exactly as it is held: every lone CR or LF made CR LF,
// also where a piece ends between CR and LF or inside a character.
TEST(PieceDecoding, ATextCountedBeforeItIsKeptIsRefusedOnlyBeyondTheCapacity)
{
    constexpr qint64 capacity = 1000;
    struct Case {
        const char *name;
        QByteArray bytes;
        bool fits;
    } cases[] = {
        {"capacity", QByteArray(capacity, 'a'), true},
        {"one more", QByteArray(capacity + 1, 'a'), false},
        {"lone LFs", QByteArray(capacity / 2, '\n'), true},
        {"lone LFs and one more", QByteArray(capacity / 2, '\n') + 'a', false},
        {"lone CRs", QByteArray(capacity / 2, '\r'), true},
        {"lone CRs and one more", QByteArray(capacity / 2, '\r') + 'a', false},
        {"CR LF across pieces", QByteArray(63, 'a') + QByteArray("\r\n").repeated(468) + QByteArray(1, 'a'), true},
        {"CR LF across pieces and one more", QByteArray(63, 'a') + QByteArray("\r\n").repeated(469), false},
        {"characters across pieces", QByteArray(63, 'a') + QByteArray("中").repeated(312) + QByteArray(625, 'a'),
         true},
        {"characters across pieces and one more",
         QByteArray(62, 'a') + QByteArray("中").repeated(313) + QByteArray(626, 'a'), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        qsizetype at = 0;
        try {
            const TDecodedText decoded =
                DecodeTextInPieces(SourceOf(c.bytes, at), QStringLiteral("UTF-8"), {}, capacity, 64);
            EXPECT_TRUE(c.fits) << decoded.Text.size();
            EXPECT_LE(decoded.Text.size(), capacity);
        } catch (const EOutOfResources &e) {
            EXPECT_FALSE(c.fits);
            EXPECT_EQ(e.Message(), QStringLiteral("Text exceeds memo capacity"));
        }
    }
}

} // namespace
