// Reading and writing text files: signatures, code pages, line breaks,
// substitutes and atomic replacement.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/files/TextCodec.h"
#include "platform/files/TextFile.h"

namespace {

// Each case pairs some bytes with the kind of encoding chosen and the text left once the signature
// is skipped. The code page given is UTF-8, so bytes with no signature are read as Ansi even when
// they are UTF-8. Only the first EF BB BF counts as a signature; a second one stays in the text as
// U+FEFF. Empty bytes are Ansi, and a signature alone gives an empty text of its own kind.
TEST(TextCodec, EncodingIsChosenBySignatureAndSignatureIsSkipped)
{
    struct Case {
        QByteArray bytes;
        TEncoding::Kind kind;
        QString text;
    } cases[] = {
        {QByteArray("\xEF\xBB\xBF") + QStringLiteral("中a").toUtf8(), TEncoding::UTF8, QStringLiteral("中a")},
        {Bytes({0xFF, 0xFE, 0x2D, 0x4E, 'a', 0}), TEncoding::UTF16LE, QStringLiteral("中a")},
        {Bytes({0xFE, 0xFF, 0x4E, 0x2D, 0, 'a'}), TEncoding::UTF16BE, QStringLiteral("中a")},
        {QStringLiteral("中a").toUtf8(), TEncoding::Ansi, QStringLiteral("中a")},
        {Bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'x'}), TEncoding::UTF8, QString(QChar(0xFEFF)) + u'x'},
        {QByteArray(), TEncoding::Ansi, QString()},
        {QByteArray("\xEF\xBB\xBF"), TEncoding::UTF8, QString()},
        {Bytes({0xFF, 0xFE}), TEncoding::UTF16LE, QString()},
    };
    for (const Case &c : cases) {
        const TDecodedText decoded = DecodeText(c.bytes, QStringLiteral("UTF-8"));
        // The bytes in hex are printed with every failure, so the case that failed can be told
        // apart.
        EXPECT_EQ(decoded.Encoding.kind, c.kind) << c.bytes.toHex().toStdString();
        EXPECT_EQ(decoded.Text, c.text) << c.bytes.toHex().toStdString();
        EXPECT_EQ(decoded.UndecodableBytes, 0) << c.bytes.toHex().toStdString();
    }
}

TEST(TextCodec, EveryLineBreakBecomesCrLf)
{
    // LF, CR and CR LF each become one CR LF. LF followed by CR is two breaks, not one, so
    // "d\n\re" gives two CR LF pairs.
    EXPECT_EQ(DecodeText("a\nb\rc\r\nd\n\re", "UTF-8").Text, QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\ne"));
    // The first CR is lone, the CR LF stays as it is, and the last LF is lone: three pairs in all.
    EXPECT_EQ(DecodeText("\r\r\n\n", "UTF-8").Text, QStringLiteral("\r\n\r\n\r\n"));
}

TEST(TextCodec, NulCharactersAreKept)
{
    // The length is given because the constructor without it would stop at the first NUL and keep
    // only "a".
    const QByteArray bytes("a\0b\0", 4);
    const TDecodedText decoded = DecodeText(bytes, "UTF-8");
    EXPECT_EQ(decoded.Text.size(), 4);
    // Encoding back in the encoding that was read gives the same four bytes, both NULs included.
    EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding), bytes);
}

TEST(TextCodec, CodePagesGoThroughIconv)
{
    // Here D6 D0 and CE C4 are two-byte characters and 'a' is one byte, so five bytes decode to
    // three characters.
    const QByteArray gbk = Bytes({0xD6, 0xD0, 0xCE, 0xC4, 'a'}); // 中文a
    const TDecodedText chinese = DecodeText(gbk, "GBK");
    EXPECT_EQ(chinese.Text, QStringLiteral("中文a"));
    // The encoding recorded is the Ansi kind carrying the code page that was named, which is what
    // encoding back uses.
    EXPECT_EQ(chinese.Encoding, TEncoding::AnsiOf("GBK"));
    EXPECT_EQ(EncodeText(chinese.Text, chinese.Encoding), gbk);

    const QByteArray cp1252 = Bytes({'c', 'a', 'f', 0xE9, ' ', 0x80}); // café €
    const TDecodedText western = DecodeText(cp1252, "CP1252");
    EXPECT_EQ(western.Text, QStringLiteral("café €"));
    EXPECT_EQ(EncodeText(western.Text, western.Encoding), cp1252);
}

// For both texts, CanEncode says no first, then EncodeText throws with either kind of line break.
// The second text holds a surrogate pair, so a character outside the first plane is refused too.
TEST(TextCodec, CharactersTheCodePageCannotHoldAreNeverWrittenAsQuestionMarks)
{
    const TEncoding cp1252 = TEncoding::AnsiOf("CP1252");
    for (const QString &text : {QStringLiteral("a中b"), QStringLiteral("a") + QString::fromUcs4(U"\U0001F600")}) {
        EXPECT_FALSE(CanEncode(text, cp1252));
        EXPECT_THROW(EncodeText(text, cp1252), EUnencodableText);
        EXPECT_THROW(EncodeText(text, cp1252, TLineBreaks::Lf), EUnencodableText);
    }
    // Every character here has a CP1252 byte, € included, so the same check passes.
    EXPECT_TRUE(CanEncode(QStringLiteral("café €"), cp1252));
}

// Each case's bytes hold something the encoding cannot decode; the braces in the expected text
// mark the bytes that are kept. The cases are a byte never valid in UTF-8, a lone UTF-8 lead byte,
// a byte CP1252 leaves unassigned, and a GBK lead byte at the end. In UTF-16 they are an odd last
// byte ('b' is 0x62) and a lone surrogate kept as its two bytes.
TEST(TextCodec, UndecodableBytesAreKeptAsEscapesAndWrittenBack)
{
    struct Case {
        QByteArray bytes;
        QString codeset;
        QString text;
    } cases[] = {
        {Bytes({0xEF, 0xBB, 0xBF, 'a', 0xFF, 'b'}), "UTF-8", WithEscapes(QStringLiteral("a{FF}b"))},
        {Bytes({'a', 0xC3, 'b'}), "UTF-8", WithEscapes(QStringLiteral("a{C3}b"))},
        {Bytes({'a', 0x81, 'b'}), "CP1252", WithEscapes(QStringLiteral("a{81}b"))},
        {Bytes({'a', 0xD6}), "GBK", WithEscapes(QStringLiteral("a{D6}"))},
        {Bytes({0xFF, 0xFE, 'a', 0, 'b'}), "UTF-8", WithEscapes(QStringLiteral("a{62}"))},                 // odd length
        {Bytes({0xFF, 0xFE, 0x00, 0xD8, 'a', 0}), "UTF-8", WithEscapes(QStringLiteral("{00}{D8}a"))}, // lone surrogate
    };
    for (const Case &c : cases) {
        const TDecodedText decoded = DecodeText(c.bytes, c.codeset);
        EXPECT_GT(decoded.UndecodableBytes, 0) << c.bytes.toHex().toStdString();
        EXPECT_EQ(decoded.Text, c.text) << c.bytes.toHex().toStdString();
        // Writing back reproduces the original bytes exactly, signature included, because the kept
        // bytes are written as themselves.
        EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding), c.bytes) << c.bytes.toHex().toStdString();
    }
}

// Given up, each kept byte is written as one U+FFFD, as the document shows
// it; a character made of a surrogate pair is no kept byte.
TEST(TextCodec, KeptBytesGivenUpAreWrittenAsTheReplacementCharacter)
{
    // Two kept bytes, a CR LF and a character made of a surrogate pair.
    const QString text = WithEscapes(QStringLiteral("a{FF}{80}\r\n")) + QString::fromUcs4(U"\U0001F600");
    const QByteArray replaced = QStringLiteral("a\uFFFD\uFFFD\r\n").toUtf8() + QByteArray("\xF0\x9F\x98\x80");
    // With AsReplacement, each kept byte becomes EF BF BD, while the surrogate pair still encodes
    // as its own four UTF-8 bytes.
    EXPECT_EQ(EncodeText(text, TEncoding::AnsiOf("UTF-8"), TLineBreaks::CrLf, TKeptBytes::AsReplacement), replaced);
    EXPECT_EQ(EncodeText(text, TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf, TKeptBytes::AsReplacement),
              QByteArray(replaced).replace("\r\n", "\n"));
    // In UTF-16BE with CR breaks, the output is the signature FE FF, each kept byte as FF FD, and
    // CR LF written as the single unit 00 0D. The pair is then written as D8 3D DE 00.
    EXPECT_EQ(EncodeText(text, {TEncoding::UTF16BE, {}}, TLineBreaks::Cr, TKeptBytes::AsReplacement),
              Bytes({0xFE, 0xFF, 0, 'a', 0xFF, 0xFD, 0xFF, 0xFD, 0, '\r', 0xD8, 0x3D, 0xDE, 0x00}));
    // Without AsReplacement, the kept bytes FF and 80 are written back as themselves.
    EXPECT_EQ(EncodeText(text, TEncoding::AnsiOf("UTF-8")), QByteArray("a\xFF\x80\r\n\xF0\x9F\x98\x80"));
    // CP1252 has no U+FFFD, so replacing fails just as any other character the code page cannot
    // hold.
    EXPECT_THROW(EncodeText(text, TEncoding::AnsiOf("CP1252"), TLineBreaks::CrLf, TKeptBytes::AsReplacement),
                 EUnencodableText);
}

// Kept bytes are the same bytes only in the encoding they were read in, a
// signature aside.
TEST(TextCodec, KeptBytesAreWrittenAsThemselvesOnlyInTheirOwnEncoding)
{
    // The cases show that code page names match whatever their case. UTF-8 matches UTF-8 with or
    // without a signature, and so does UTF-16LE. A different byte order or a different code page
    // does not match.
    const TEncoding utf8 = TEncoding::AnsiOf("UTF-8"), gb = TEncoding::AnsiOf("GB18030");
    struct Case {
        TEncoding encoding, original;
        bool same;
    } cases[] = {
        {utf8, {TEncoding::UTF8, {}}, true},
        {{TEncoding::UTF16LE, {}}, Utf16WithoutSignature(false), true},
        {TEncoding::AnsiOf("gb18030"), gb, true},
        {utf8, gb, false},
        {gb, {TEncoding::UTF8, {}}, false},
        {{TEncoding::UTF16BE, {}}, Utf16WithoutSignature(false), false},
        {TEncoding::AnsiOf("CP1252"), TEncoding::AnsiOf("CP1250"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WritesKeptBytesOf(c.encoding, c.original), c.same)
            << c.encoding.DisplayName().toStdString() << " / " << c.original.DisplayName().toStdString();
}

TEST(TextCodec, SavingWritesTheTextExactlyWithTheSignatureOfItsEncoding)
{
    // Each Unicode kind writes its signature first; Ansi UTF-8 writes none.
    const QString text = QStringLiteral("中\r\nb\r\n");
    EXPECT_EQ(EncodeText(text, {TEncoding::UTF8, {}}), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    EXPECT_EQ(EncodeText(text, {TEncoding::UTF16LE, {}}),
              Bytes({0xFF, 0xFE, 0x2D, 0x4E, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n', 0}));
    EXPECT_EQ(EncodeText(text, {TEncoding::UTF16BE, {}}),
              Bytes({0xFE, 0xFF, 0x4E, 0x2D, 0, '\r', 0, '\n', 0, 'b', 0, '\r', 0, '\n'}));
    EXPECT_EQ(EncodeText(text, TEncoding::AnsiOf("UTF-8")), text.toUtf8());
    // The empty document.
    EXPECT_EQ(EncodeText({}, TEncoding::AnsiOf("GBK")), QByteArray());
    // An empty text still gets its signature, so the result is never empty for a Unicode kind.
    EXPECT_EQ(EncodeText({}, {TEncoding::UTF8, {}}), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(EncodeText({}, {TEncoding::UTF16LE, {}}), Bytes({0xFF, 0xFE}));
}

// A large text is encoded a piece of about a million units at a time, each
// written as it is made: where a piece would end inside a line break or a
// surrogate pair, the bytes are still those of the whole text.
TEST(TextCodec, APieceNeverEndsInsideALineBreakOrASurrogatePair)
{
    // The text is 2^20 units of 'a', shortened by the shift. A shift of 1 puts the middle's two
    // units at 2^20 - 1 and 2^20, across the 2^20th unit; shifts of 2 and 0 put it wholly before
    // that unit or starting at it.
    const QString head(1 << 20, u'a');
    for (const QString &middle : {QStringLiteral("\r\n"), QStringLiteral("\U0001F600")})
        for (const qsizetype shift : {2, 1, 0}) {
            const QString text = head.left(head.size() - shift) + middle + QStringLiteral("\r\nb");
            SCOPED_TRACE(shift);
            EXPECT_EQ(EncodeText(text, TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf),
                      QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toUtf8());
            // Every unit but the middle is ASCII, one byte each, hence text.size() - 2. The middle
            // then adds 2 bytes for CR LF, or 4 for the emoji, a four-byte GB18030 code. For
            // example, with a shift of 0 and the emoji, the count is 2^20 + 3 + 4.
            EXPECT_EQ(EncodeText(text, TEncoding::AnsiOf("GB18030")).size(),
                      text.size() - 2 + (middle.size() == 2 && middle[0].isHighSurrogate() ? 4 : 2));
        }
}

TEST(TextCodec, ALoneSurrogateThatIsNoEscapedByteIsWrittenAsTheReplacementCharacterInUtf8)
{
    // D800 and DBFF are high surrogates with no low surrogate after them; each becomes EF BF BD,
    // with a signature or without.
    const QString text = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDBFF);
    EXPECT_EQ(EncodeText(text, {TEncoding::UTF8, {}}), QByteArray("\xEF\xBB\xBF" "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"));
    EXPECT_EQ(EncodeText(text, TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf), QByteArray("a\xEF\xBF\xBD" "b\xEF\xBF\xBD"));
}

TEST(TextCodec, ByteExactRoundTrips)
{
    // Every line break in these files is already CR LF, so decoding changes nothing that encoding
    // must undo, and a byte-exact round trip is possible.
    const QByteArray files[] = {
        QByteArray("\xEF\xBB\xBF") + QStringLiteral("一\r\n二").toUtf8(),
        Bytes({0xFF, 0xFE, 'x', 0, '\r', 0, '\n', 0, 0x3D, 0xD8, 0x00, 0xDE}),
        Bytes({0xFE, 0xFF, 0, 'x'}),
        QStringLiteral("plain\r\ntext\r\n").toUtf8(),
    };
    for (const QByteArray &bytes : files) {
        const TDecodedText decoded = DecodeText(bytes, "UTF-8");
        EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding), bytes) << bytes.toHex().toStdString();
    }
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes when the test ends.
class AtomicWrite : public testing::Test {
protected:
    QTemporaryDir Folder;
    QString PathOf(const QString &name) const { return Folder.filePath(name); }
};

TEST_F(AtomicWrite, ReplacesContentKeepsPermissionsAndLeavesNoTemporaryFile)
{
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "old content");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WriteFileAtomically(path, "new");
    EXPECT_EQ(ReadBytes(path), QByteArray("new"));
    // 0x7077 keeps Qt's owner, group and others flags and drops the user flags (0x0700), which
    // describe the running process rather than the file.
    EXPECT_EQ(QFile::permissions(path) & 0x7077 /* owner, group, others */, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Only the document is left, so no temporary file survived the replacement.
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"doc.txt"});
}

TEST_F(AtomicWrite, WritesThroughASymbolicLink)
{
    const QString target = PathOf("target.txt");
    const QString link = PathOf("link.txt");
    WriteBytes(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    WriteFileAtomically(link, "new");
    // The link stays a link, and the new bytes land in its target.
    EXPECT_EQ(QFileInfo(link).isSymLink(), true);
    EXPECT_EQ(ReadBytes(target), QByteArray("new"));
}

TEST_F(AtomicWrite, FailuresRaiseCannotCreateFileWithTheReason)
{
    WriteBytes(PathOf("plain"), "x");
    QDir(Folder.path()).mkdir("folder");
    // The three paths fail for different reasons: a parent folder that is missing, a parent that
    // is a plain file, and a path that is itself a folder.
    for (const QString &path : {PathOf("missing/doc.txt"), PathOf("plain/doc.txt"), PathOf("folder")}) {
        try {
            WriteFileAtomically(path, "data");
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const EFCreateError &e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)))
                << e.Message().toStdString();
            // Something must follow the prefix, so the message carries the system's reason and not
            // just the file name.
            EXPECT_GT(e.Message().size(), QStringLiteral("Cannot create file \"%1\". ").arg(path).size());
        }
    }
    // The failed write under "plain/" left that plain file untouched.
    EXPECT_EQ(ReadBytes(PathOf("plain")), QByteArray("x"));
}

TEST_F(AtomicWrite, ReadingAMissingFileRaisesCannotOpenFile)
{
    const QString path = PathOf("absent.txt");
    try {
        ReadFileBytes(path);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(path)))
            << e.Message().toStdString();
    }
}

} // namespace
