// Files that are empty, badly encoded, binary or huge: each is opened, shown
// and saved back without a crash, and nothing is lost without the user being
// told when the file was opened.
#include <QCryptographicHash>
#include <QFile>
#include <sys/stat.h>

#include "Reliability.h"
#include "platform/System.h"
#include "platform/files/TextCodec.h"

namespace {

using BadFilesTest = ReliabilityTest;

TEST_F(BadFilesTest, EachFileIsShownAndSavedBackAsTheNoticeSaid)
{
    struct Case {
        const char *name;
        QByteArray file;
        QString shown;
        bool notice; // bytes did not decode (they are kept)
        QByteArray saved;
    } cases[] = {
        {"empty", {}, {}, false, {}},
        {"UTF-8 signature only", Bytes({0xEF, 0xBB, 0xBF}), {}, false, Bytes({0xEF, 0xBB, 0xBF})},
        {"UTF-16 LE signature only", Bytes({0xFF, 0xFE}), {}, false, Bytes({0xFF, 0xFE})},
        {"UTF-16 BE signature only", Bytes({0xFE, 0xFF}), {}, false, Bytes({0xFE, 0xFF})},
        {"UTF-16 of odd length", Bytes({0xFF, 0xFE, 'a', 0, 'b'}), WithEscapes(QStringLiteral("a{62}")), true,
         Bytes({0xFF, 0xFE, 'a', 0, 'b'})},
        {"lone surrogates", Bytes({0xFE, 0xFF, 0xDC, 0x00, 0, 'a', 0xD8, 0x3D}), WithEscapes(QStringLiteral("{DC}{00}a{D8}{3D}")),
         true, Bytes({0xFE, 0xFF, 0xDC, 0x00, 0, 'a', 0xD8, 0x3D})},
        {"invalid UTF-8 after a signature", Bytes({0xEF, 0xBB, 0xBF, 'a', 0xFF, 'b', 0xE4, 0xB8}),
         WithEscapes(QStringLiteral("a{FF}b{E4}{B8}")), true, Bytes({0xEF, 0xBB, 0xBF, 'a', 0xFF, 'b', 0xE4, 0xB8})},
        {"NUL bytes", QByteArray("a\0b\r\n\0", 6), QString::fromUtf8("a\0b\r\n\0", 6), false,
         QByteArray("a\0b\r\n\0", 6)},
        {"NUL in UTF-16", Bytes({0xFF, 0xFE, 0, 0, 'z', 0}), QString::fromUtf16(u"\0z", 2), false,
         Bytes({0xFF, 0xFE, 0, 0, 'z', 0})},
        {"CR-only and mixed breaks", QByteArray("a\rb\r\nc\nd\n\re\r"), QStringLiteral("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n"),
         false, QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n")},
        {"a Unix file with a stray CR", QByteArray("a\nb\rc\nd\n"), QStringLiteral("a\r\nb\r\nc\r\nd\r\n"), false,
         QByteArray("a\nb\nc\nd\n")},
    };
    // One path is rewritten for every case, so each Open replaces the previous case's document and
    // the memo always starts from a freshly read file.
    const QString path = PathOf("bad.txt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the record first makes Notices and ErrorBoxes count only what this case's open
        // and save produced.
        Dialogs.Reset();
        WriteBytes(path, c.file);
        Open(path);
        EXPECT_EQ(Form->FileName(), path);
        EXPECT_EQ(Form->Memo1->Text(), c.shown);
        // A file just opened must not count as edited, even in the last two cases where its line
        // breaks are shown differently from how they were read.
        EXPECT_FALSE(Form->Memo1->Modified());
        // Exactly one notice when some bytes did not decode, none otherwise.
        EXPECT_EQ(Notices().size(), c.notice ? 1u : 0u);
        // The save follows without any edit, so the bytes written come only from what the open
        // kept.
        Choose(Form->FileSave);
        // In every case but the last two, saved equals the file's own bytes; in those two, the
        // breaks are rewritten: CRLF for the mixed file, LF throughout for the Unix file with one
        // stray CR.
        EXPECT_EQ(ReadBytes(path), c.saved);
        // Saving must not raise an error box either.
        EXPECT_TRUE(ErrorBoxes().empty());
    }
}

TEST_F(BadFilesTest, InvalidUtf8WithoutSignatureInAUtf8CodePage)
{
    // The case needs a UTF-8 ANSI code set; the skip message names the one found.
    if (!IsUtf8Encoding(TEncoding::AnsiOf(AnsiCodeset())))
        GTEST_SKIP() << "the code page is " << AnsiCodeset().toStdString();
    // 0x81 is not in the code page of an English system either.
    TScopedLanguage language("en_US");
    const QString path = PathOf("bad.txt");
    WriteBytes(path, Bytes({'a', 0xC0, 0x80, 'b', 0xED, 0xA0, 0x80, 0x81}));
    Open(path);
    // Fewer of its bytes are undecodable in CP1252: it is read there, the
    // one byte CP1252 does not know is kept.
    EXPECT_EQ(Form->Memo1->Text(), WithEscapes(QStringLiteral("a\u00C0\u20ACb\u00ED\u00A0\u20AC{81}")));
    // The document's encoding becomes CP1252 instead of staying on the UTF-8 code page, and the
    // single notice names the file's path.
    EXPECT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf("CP1252"));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_TRUE(Notices()[0].Text.contains(path));
    Choose(Form->FileSave);
    // A save without edits writes CP1252 back, giving the original eight bytes.
    EXPECT_EQ(ReadBytes(path), Bytes({'a', 0xC0, 0x80, 'b', 0xED, 0xA0, 0x80, 0x81}));
}

TEST_F(BadFilesTest, APipeDroppedOrOpenedIsRefusedAtOnceAndNeverReplaced)
{
    const QString pipe = PathOf("pipe");
    // The test stops here if the FIFO cannot be made.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // The drop runs through RunGuarded, then Open is tried on the same path; each attempt must end
    // in its own error box with the same text instead of waiting on the pipe.
    RunGuarded([&] { Form->WMDropFiles({pipe}); });
    Open(pipe);
    ASSERT_EQ(ErrorBoxes().size(), 2u);
    for (const auto &box : ErrorBoxes())
        EXPECT_EQ(box.Text, QStringLiteral("Cannot open file \"%1\". Is a named pipe, not a regular file").arg(pipe));
    // After both refusals the document keeps the name it had before either attempt.
    EXPECT_EQ(Form->FileName(), QStringLiteral("未命名"));

    Type("text");
    Dialogs.Reset();
    // Save As is pointed at the pipe and the question about replacing an existing file is answered
    // Yes, so nothing but the pipe check can stop the write.
    Dialogs.SaveAnswers = {pipe};
    Dialogs.MessageBoxAnswers = {IDYES}; // it exists: replace it?
    Choose(Form->FileSaveAs);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_EQ(ErrorBoxes()[0].Text,
              QStringLiteral("Cannot create file \"%1\". Is a named pipe, not a regular file").arg(pipe));
    // The path must still be a FIFO afterwards, and the memo stays modified because nothing was
    // saved.
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(Form->Memo1->Modified());
}

TEST_F(BadFilesTest, BytesInvalidInGbkAreKeptAndTheRestSurvives)
{
    // 中, a lead byte with a bad trail byte, 文, 0xFF, a, then a lead byte cut
    // off by the end of the file.
    const TDecodedText decoded = DecodeText(Bytes({0xD6, 0xD0, 0x81, ' ', 0xCE, 0xC4, 0xFF, 'a', 0x81}), "GBK");
    EXPECT_EQ(decoded.UndecodableBytes, 3);
    EXPECT_EQ(decoded.Text, WithEscapes(QStringLiteral("中{81} 文{FF}a{81}")));
    // Encoding the text with the encoding the decoder reported gives back all nine bytes, the
    // three kept bytes included.
    EXPECT_EQ(EncodeText(decoded.Text, decoded.Encoding), Bytes({0xD6, 0xD0, 0x81, ' ', 0xCE, 0xC4, 0xFF, 'a', 0x81}));
}

TEST_F(BadFilesTest, ASingleLineOf16MegabytesRoundTrips)
{
    // 16 << 20 is 16,777,216 bytes of 'x' with no line break at all.
    QByteArray line(16 << 20, 'x');
    // The three bytes at offset 1000 become the three UTF-8 bytes of 中, so the byte length stays
    // 16,777,216.
    line.replace(1000, 3, QStringLiteral("中").toUtf8());
    const QString path = PathOf("long.txt");
    WriteBytes(path, line);
    Open(path);
    EXPECT_EQ(Form->Memo1->Lines.Count(), 1);
    // Those three bytes decode to one character, so the text is two shorter than the byte count:
    // 16,777,214.
    EXPECT_EQ(Form->Memo1->GetTextLen(), (16 << 20) - 2);
    Choose(Form->FileSave);
    // The save must reproduce every byte, adding no line break at the end.
    EXPECT_EQ(ReadBytes(path), line);
}

// Returns the SHA-256 of the file's bytes, read by addData straight from the open QFile, or an
// empty array when the file cannot be opened or read.
QByteArray HashOfFile(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

TEST_F(BadFilesTest, A200MegabyteFileRoundTrips)
{
    const QString path = PathOf("huge.txt");
    // Each line is 100 UTF-8 bytes: 80 dots, a space, four CJK characters at three bytes each, "
    // text" and CRLF.
    const QByteArray line = QStringLiteral("%1 行的文字 text\r\n").arg(QString(80, u'.')).toUtf8();
    // 200 << 20 is 209,715,200 bytes, so 2,097,152 lines.
    const qint64 lines = (200LL << 20) / line.size();
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray block;
        for (int i = 0; i < 1000; ++i)
            block += line;
        // Whole blocks of 1000 lines, then one write of the remaining 152 (2,097,152 mod 1000), so
        // the file holds exactly lines lines.
        for (qint64 written = 0; written < lines; written += 1000)
            ASSERT_GT(file.write(block.constData(), std::min<qint64>(1000, lines - written) * line.size()), 0);
    }
    // The window is shown with word wrap on, as at a first start.
    Form->show();
    // The hash is taken before Open, so the saved file is compared with the bytes first written.
    const QByteArray before = HashOfFile(path);
    Open(path);
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(Form->Memo1->Lines.Count(), lines);
    // A memo line carries no break, so CRLF is added before comparing with the written line.
    EXPECT_EQ(Form->Memo1->Lines[int(lines - 1)] + "\r\n", QString::fromUtf8(line));
    Choose(Form->FileSave);
    EXPECT_EQ(HashOfFile(path), before);
}

} // namespace
