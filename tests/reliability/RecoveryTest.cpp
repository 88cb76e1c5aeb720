// Recovery records through the real window: kept while the document has
// unsaved changes, removed by a save, New, Open or a close, and offered back
// at the next start when their instance is gone.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "Reliability.h"
#include "ScriptedProgress.h"
#include "platform/files/Checksum.h"
#include "platform/System.h"
#include "platform/recovery/Recovery.h"
#include "search/Search.h"

namespace {

class RecoveryTest : public ReliabilityTest {
protected:
    void SetUp() override
    {
        ReliabilityTest::SetUp();
        State = std::make_unique<TScopedVariable>("XDG_STATE_HOME", QFile::encodeName(PathOf("state")).constData());
    }
    void TearDown() override
    {
        ReliabilityTest::TearDown();
        State.reset();
    }
    QString StateFolder() const { return PathOf("state/Scrivane"); }
    QStringList Records() const { return QDir(StateFolder()).entryList({"*.record"}, QDir::Files); }
    // What the next start would find, read as it would read it.
    std::vector<TOrphanRecord> Claim() const { return ClaimOrphanRecords(StateFolder()).Offered; }
    // The record on disk, once the writer thread has caught up with it.
    bool RecordHolds(const QString &text)
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QStringList records = Records();
            try {
                if (records.size() == 1 && ReadRecordFile(StateFolder() + '/' + records.front()).Text == text)
                    return true;
            } catch (const Exception &) { // replaced meanwhile
            }
        }
        return false;
    }
    bool Eventually(const std::function<bool()> &holds)
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !holds())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return holds();
    }
    // A record being written could otherwise be missed before it appears.
    bool NoRecordLeft()
    {
        FlushRecord();
        return Eventually([this] { return Records().isEmpty(); });
    }
    bool NoBaseLeft()
    {
        FlushRecord();
        return Eventually([this] { return Bases().isEmpty(); });
    }
    void FlushRecord()
    {
        if (Form->Recovery)
            Form->Recovery->Flush();
    }
    // Ends the window's recording as a kill does once the record is on
    // disk: the record and its lock file stay, and the lock is let go.
    void Kill() { Form->Recovery.reset(); }
    // A new window started as the program starts, after the last one
    // closed normally (unless it was killed).
    void Restart(std::deque<int> answers)
    {
        if (Form->Recovery)
            Form->Recovery->Discard();
        Form->Memo1->SetModified(false);
        Form = std::make_unique<TScrivaneForm>();
        Dialogs.Calls.clear();
        Dialogs.MessageBoxAnswers = std::move(answers);
        Form->StartRecovery();
    }
    // Whether the record stands on a copy of its file (read without it, its
    // text is lost) rather than on a copy of the text.
    bool RecordOnBase() const
    {
        return Bases().size() == 1 && Records().size() == 1 &&
               ReadRecoveryRecord(ReadBytes(StateFolder() + '/' + Records().front())).BaseLost;
    }
    QStringList Bases() const { return QDir(StateFolder()).entryList({"*.base"}, QDir::Files); }
    // doc.txt made of the bytes and opened in the interface language, its
    // notice of undecodable bytes, if any, answered.
    void OpenFileIn(const char *language, const QByteArray &bytes)
    {
        WriteBytes(PathOf("doc.txt"), bytes);
        TScopedLanguage scoped(language);
        Dialogs.MessageBoxAnswers = {IDOK};
        Open(PathOf("doc.txt"));
        Dialogs.MessageBoxAnswers.clear();
    }
    // Changes at the start, across the middle and at the end.
    void EditAround()
    {
        Form->Memo1->SetSel(0, 0);
        Form->Memo1->ReplaceSel(QStringLiteral("开头 "), true);
        const int middle = Form->Memo1->GetTextLen() / 2;
        Form->Memo1->SetSel(middle - 2, middle + 3);
        Form->Memo1->ReplaceSel(QStringLiteral("[中间]"), true);
        Type(QStringLiteral("\r\nthe end"));
    }
    std::unique_ptr<TScopedVariable> State;
};

TEST_F(RecoveryTest, TypingIsRecordedWithinAMomentAndASaveRemovesTheRecord)
{
    Form->StartRecovery();
    EXPECT_TRUE(Dialogs.Calls.empty());
    EXPECT_TRUE(Records().isEmpty());
    Type(QStringLiteral("第一行\r\n"));
    Type(QStringLiteral("lone ") + QChar(char16_t(0xDC80)) + QStringLiteral(" half"));
    ASSERT_TRUE(RecordHolds(QStringLiteral("第一行\r\nlone ") + QChar(char16_t(0xDC80)) + QStringLiteral(" half")));
    struct stat folder {};
    ASSERT_EQ(stat(QFile::encodeName(StateFolder()).constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    struct stat record {};
    ASSERT_EQ(stat(QFile::encodeName(StateFolder() + '/' + Records().front()).constData(), &record), 0);
    EXPECT_EQ(record.st_mode & 0777, 0600u);
    Dialogs.SaveAnswers = {PathOf("saved.txt")};
    Choose(Form->FileSave);
    EXPECT_TRUE(NoRecordLeft());
    EXPECT_TRUE(Claim().empty());
}

// Edits before the part copied so far, after it and across it, while a
// snapshot of a large document is taken: the first takes the text back from
// the writer reading it, and the rest is copied between events. Then a
// journal that outgrows its snapshot and is compacted while typing goes on.
TEST_F(RecoveryTest, EditsMadeWhileASnapshotIsCopiedAllReachTheRecord)
{
    Form->StartRecovery();
    const QString large = NumberedLines(QStringLiteral("第%1行 some text\r\n"), 3'500'000);
    Form->Memo1->SetText(large);
    quint32 seed = 1;
    const auto next = [&seed](quint32 bound) { return (seed = seed * 1103515245 + 12345) / 65536 % bound; };
    for (int i = 0; i < 40; ++i) {
        const int length = Form->Memo1->GetTextLen();
        const int around[] = {0, length / 2, length, (1 << 20) * int(next(4))};
        const int start = std::clamp(around[i % 4] + int(next(64)) - 32, 0, length);
        Form->Memo1->SetSel(start, std::min(length, start + int(next(40))));
        Form->Memo1->ReplaceSel(QStringLiteral("<%1>").arg(i), true);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(RecordHolds(Form->Memo1->Text()));
    Dialogs.MessageBoxAnswers = {IDNO};
    Choose(Form->FileNew);
    ASSERT_TRUE(NoRecordLeft());
    for (int i = 0; i < 700; ++i) {
        const int caret = int(next(Form->Memo1->GetTextLen() + 1));
        Form->Memo1->SetSel(caret, caret);
        Form->Memo1->ReplaceSel(QString(98, QChar(u'a' + i % 26)).append("\r\n").repeated(20), true);
        if (i % 10 == 0)
            QCoreApplication::processEvents();
    }
    ASSERT_TRUE(RecordHolds(Form->Memo1->Text()));
}

// A tool replaces the whole text; undoing and redoing it hand the old text
// over from the buffer before the new one arrives.
TEST_F(RecoveryTest, AWholeTextToolItsUndoAndItsRedoReachTheRecord)
{
    Form->StartRecovery();
    Type(QStringLiteral("mixed Case 文字\r\nsecond line"));
    ASSERT_TRUE(RecordHolds(QStringLiteral("mixed Case 文字\r\nsecond line")));
    Choose(Form->upperCase);
    ASSERT_TRUE(RecordHolds(QStringLiteral("MIXED CASE 文字\r\nSECOND LINE")));
    Form->Memo1->Undo();
    ASSERT_TRUE(RecordHolds(QStringLiteral("mixed Case 文字\r\nsecond line")));
    Form->Memo1->Redo();
    ASSERT_TRUE(RecordHolds(QStringLiteral("MIXED CASE 文字\r\nSECOND LINE")));
}

// The new text of a tool or of Replace All on a document of several pieces is
// written while it is built: the record holds it exactly, and undoing it
// gives the old text back to the record. One cancelled part-way through
// leaves the record as it was, with no half snapshot beside it.
TEST_F(RecoveryTest, ATextBuiltByACommandReachesTheRecordAndACancelledOneLeavesItAsItWas)
{
    Form->StartRecovery();
    const QString large = NumberedLines(QStringLiteral("第%1行 some text\r\n"), 3'500'000);
    Form->Memo1->SetText(large);
    ASSERT_TRUE(RecordHolds(large));
    {
        TScriptedProgress progress(150);
        Choose(Form->CombineOne);
        ASSERT_EQ(progress.Updates, 150);
    }
    ASSERT_EQ(Form->Memo1->Text(), large);
    FlushRecord();
    ASSERT_TRUE(RecordHolds(large));
    EXPECT_TRUE(QDir(StateFolder()).entryList({"*.new"}, QDir::Files).isEmpty()) << "a half snapshot is left";

    Choose(Form->CombineOne);
    ASSERT_TRUE(RecordHolds(QString(large).remove(QStringLiteral("\r\n"))));
    Form->Memo1->Undo();
    ASSERT_TRUE(RecordHolds(large));
    ReplaceAllInEdit(Form->Memo1, QStringLiteral("some"), QStringLiteral("other"), frReplaceAll | frDown);
    ASSERT_TRUE(RecordHolds(QString(large).replace(QStringLiteral("some"), QStringLiteral("other"))));
}

// Every Tools command that changes the whole text, on a document of several
// pieces: each one's new text, written while it is built, is the record's.
TEST_F(RecoveryTest, EachToolsCommandsNewTextReachesTheRecord)
{
    Form->StartRecovery();
    const QString large = NumberedLines(QStringLiteral("第%1行 some Text\u3000\r\n\r\n"), 3'500'000);
    for (TMenuItem *command : {Form->NoBank, Form->NoSpace, Form->NoNumber, Form->NoLetter, Form->upperCase,
                               Form->Lowercase, Form->ReLine, Form->UpperFirstLatter, Form->InsertNumber,
                               Form->mni_InsertRightStr}) {
        Form->Memo1->SetText(large);
        ASSERT_TRUE(RecordHolds(large));
        Dialogs.InputAnswers = {[](const QString &defaultText) { return defaultText; }};
        Choose(command);
        Dialogs.InputAnswers.clear();
        ASSERT_NE(Form->Memo1->Text(), large) << command->objectName().toStdString();
        EXPECT_TRUE(RecordHolds(Form->Memo1->Text())) << command->objectName().toStdString();
    }
}

// Files in the encodings and with the line breaks a file can have, opened
// and changed: the record stands on a copy of the file, decoded at the next
// start as it was opened, whatever the interface language is then.
TEST_F(RecoveryTest, ChangesToAnOpenedFileAreRecordedOnACopyOfItAndComeBackExactly)
{
    struct Case {
        const char *name;
        const char *language; // when the file is opened
        QByteArray bytes;
        TEncoding encoding;
        TLineBreaks lineBreaks;
    } cases[] = {
        {"UTF-8, LF", "en_US", "first line\nsecond line\n第三行\n", TEncoding::AnsiOf(AnsiCodeset()), TLineBreaks::Lf},
        {"UTF-8, CR LF and a lone CR", "en_US", "one\r\ntwo\rthree\r\nfour", TEncoding::AnsiOf(AnsiCodeset()),
         TLineBreaks::CrLf},
        {"UTF-8, CR", "en_US", "old Mac\rlines\r", TEncoding::AnsiOf(AnsiCodeset()), TLineBreaks::Cr},
        {"UTF-8 with a signature and undecodable bytes", "en_US", "\xEF\xBB\xBFok \xFF\xC3 bytes\r\nline two\r\n",
         {TEncoding::UTF8, {}}, TLineBreaks::CrLf},
        {"UTF-16 LE", "en_US",
         QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char *>(u"ab\n文字\nend"), 20),
         {TEncoding::UTF16LE, {}}, TLineBreaks::Lf},
        {"GB18030 with an undecodable byte", "zh_CN", "a\x80\xD6\xD0\xCE\xC4\r\n\xD0\xD0 line\r\n",
         TEncoding::AnsiOf("GB18030"), TLineBreaks::CrLf},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.encoding.kind == TEncoding::Ansi && !IsUtf8Encoding(TEncoding::AnsiOf(AnsiCodeset())) &&
            c.encoding.Codeset != AnsiCodeset())
            continue; // read in the legacy code page only where the locale's is UTF-8
        Restart({});
        OpenFileIn(c.language, c.bytes);
        ASSERT_EQ(Form->Memo1->Lines.Encoding(), c.encoding);
        EditAround();
        const QString text = Form->Memo1->Text();
        ASSERT_TRUE(RecordHolds(text));
        EXPECT_TRUE(RecordOnBase());
        Kill();
        Restart({IDYES});
        EXPECT_EQ(Form->Memo1->Text(), text);
        EXPECT_EQ(Form->Memo1->Lines.Encoding(), c.encoding);
        EXPECT_EQ(Form->Memo1->Lines.LineBreaks(), c.lineBreaks);
        EXPECT_EQ(Form->FileName(), PathOf("doc.txt"));
        EXPECT_EQ(ReadBytes(PathOf("doc.txt")), c.bytes);
        // The recovered text is recorded as text, and the copy goes.
        EXPECT_TRUE(NoBaseLeft());
        ASSERT_TRUE(RecordHolds(text));
    }
}

// A reload is a change like any other: the record goes with the changes it
// replaced, as after Open, and undoing the reload records them again. A
// removed file's text is recorded at once: it is then the only copy.
TEST_F(RecoveryTest, AReloadAndARemovedFileKeepTheRecordWithTheDocument)
{
    Form->StartRecovery();
    OpenFileIn("en_US", "opened\n");
    const QString edited = QStringLiteral("opened\r\nedited");
    Type(QStringLiteral("edited"));
    ASSERT_TRUE(RecordHolds(edited));
    WriteBytes(PathOf("doc.txt"), "written by another program\n");
    Dialogs.MessageBoxAnswers = {IDYES};
    RunGuarded([this] { Form->CheckFileChanged(true); });
    EXPECT_TRUE(NoRecordLeft());
    Form->Memo1->Undo();
    ASSERT_TRUE(RecordHolds(edited));
    Choose(Form->FileSave);
    EXPECT_TRUE(NoRecordLeft());
    QFile::remove(PathOf("doc.txt"));
    Dialogs.MessageBoxAnswers = {IDOK};
    RunGuarded([this] { Form->CheckFileChanged(true); });
    ASSERT_TRUE(RecordHolds(edited));
    Kill();
    Restart({IDYES});
    EXPECT_EQ(Form->Memo1->Text(), edited);
    EXPECT_EQ(Form->FileName(), PathOf("doc.txt"));
}

// After a save the file holds the text as written: the next record stands on
// it when it reads back as exactly that text, and copies the text otherwise.
TEST_F(RecoveryTest, AfterASaveTheRecordStandsOnTheFileOnlyWhenItReadsBackAsTheText)
{
    struct Case {
        const char *name;
        const char *language; // when the file is opened
        QByteArray opened;
        QString typed;
        bool onFile;
    } cases[] = {
        {"UTF-8, LF", "en_US", "one\ntwo\n", QStringLiteral("typed 文字 \U0001F600"), true},
        {"UTF-16 BE", "en_US", QByteArray("\xFE\xFF\0a\0\r\0\n", 8), QStringLiteral("typed"), true},
        {"a lone LF typed", "en_US", "one\r\ntwo\r\n", QStringLiteral("a\nb"), false},
        {"a lone surrogate typed", "en_US", "x\n", QString(QChar(char16_t(0xD800))), false},
        {"an undecodable byte kept", "en_US", "ok \xFF byte\n", QStringLiteral("typed"), false},
        {"a code page", "zh_CN", "\xD6\xD0\xCE\xC4\n", QStringLiteral("typed"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        OpenFileIn(c.language, c.opened);
        Type(c.typed);
        Choose(Form->FileSave);
        ASSERT_TRUE(ErrorBoxes().empty());
        ASSERT_TRUE(NoRecordLeft());
        EditAround();
        const QString text = Form->Memo1->Text();
        ASSERT_TRUE(RecordHolds(text));
        EXPECT_EQ(RecordOnBase(), c.onFile);
        Kill();
        Restart({IDYES});
        EXPECT_EQ(Form->Memo1->Text(), text);
    }
}

// The file is no longer the version opened when the first change comes (or
// is gone): the record copies the text instead.
TEST_F(RecoveryTest, AFileChangedSinceItWasOpenedIsNotTakenAsTheBase)
{
    struct Case {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"rewritten, same size", [&] { WriteBytes(PathOf("doc.txt"), "OPENED TEXT\n"); }},
        {"grown", [&] { WriteBytes(PathOf("doc.txt"), "opened text\nand more\n"); }},
        {"replaced", [&] { QFile::remove(PathOf("doc.txt")), WriteBytes(PathOf("doc.txt"), "opened text\n"); }},
        {"removed", [&] { QFile::remove(PathOf("doc.txt")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        WriteBytes(PathOf("doc.txt"), "opened text\n");
        Open(PathOf("doc.txt"));
        // A later modification time, even on a file system that keeps
        // coarse ones.
        QThread::msleep(20);
        c.change();
        EditAround();
        const QString text = Form->Memo1->Text();
        ASSERT_TRUE(RecordHolds(text));
        EXPECT_TRUE(Bases().isEmpty());
        EXPECT_FALSE(RecordOnBase());
        Kill();
        Restart({IDYES});
        EXPECT_EQ(Form->Memo1->Text(), text);
    }
}

// The copy the record stands on is gone or damaged: the file itself gives the
// text while it is still the version copied; otherwise the question says the
// changes cannot be recovered, and never gives back another text.
TEST_F(RecoveryTest, ARecordWhoseBaseIsLostGivesBackTheTextOnlyFromTheSameBytes)
{
    const auto remove = [](const QString &base) { QFile::remove(base); };
    const auto damage = [](const QString &base) { WriteBytes(base, ReadBytes(base).replace("b", "c")); };
    const auto cutShort = [](const QString &base) { WriteBytes(base, ReadBytes(base).chopped(1)); };
    struct Case {
        const char *name;
        std::function<void(const QString &base)> damage;
        bool fileChanged;
        bool recovered;
    } cases[] = {
        {"copy removed, file unchanged", remove, false, true},
        {"copy damaged, file unchanged", damage, false, true},
        {"copy removed, file changed", remove, true, false},
        {"copy cut short, file changed", cutShort, true, false},
        {"copy damaged, file changed", damage, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        WriteBytes(PathOf("doc.txt"), "aaa\nbbb\nccc\n");
        Open(PathOf("doc.txt"));
        EditAround();
        const QString text = Form->Memo1->Text();
        ASSERT_TRUE(RecordHolds(text));
        ASSERT_TRUE(RecordOnBase());
        Kill();
        c.damage(StateFolder() + '/' + Bases().front());
        if (c.fileChanged)
            WriteBytes(PathOf("doc.txt"), "aaa\nbbb\nccX\n");
        {
            TScopedLanguage english("en_US");
            Restart({c.recovered ? IDYES : IDOK});
        }
        const auto boxes = Dialogs.CallsOf("MessageBox");
        ASSERT_EQ(boxes.size(), 1u);
        if (c.recovered) {
            EXPECT_EQ(Form->Memo1->Text(), text);
            continue;
        }
        EXPECT_TRUE(boxes[0].Text.contains("cannot be recovered")) << boxes[0].Text.toStdString();
        EXPECT_EQ(boxes[0].Flags, unsigned(MB_OKCANCEL | MB_ICONWARNING));
        EXPECT_TRUE(Form->Memo1->Text().isEmpty());
        EXPECT_FALSE(Form->Memo1->Modified());
        EXPECT_TRUE(Records().isEmpty());
        EXPECT_TRUE(Bases().isEmpty());
    }
}

// The copy goes with its record: when a save or New removes the record, and
// when a snapshot of the text replaces it.
TEST_F(RecoveryTest, TheCopyAFileRecordStandsOnGoesWithItsRecord)
{
    struct Case {
        const char *name;
        std::function<void()> step;
        bool recordKept;
    } cases[] = {
        {"save", [&] { Choose(Form->FileSave); }, false},
        {"New", [&] { Dialogs.MessageBoxAnswers = {IDNO}, Choose(Form->FileNew); }, false},
        {"an insertion too large to journal", [&] { Type(QString((1 << 20) + 1, u'x')); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        WriteBytes(PathOf("doc.txt"), "some text\n");
        Open(PathOf("doc.txt"));
        Type("typed");
        ASSERT_TRUE(RecordHolds(Form->Memo1->Text()));
        ASSERT_TRUE(RecordOnBase());
        c.step();
        EXPECT_TRUE(NoBaseLeft());
        if (c.recordKept)
            EXPECT_TRUE(RecordHolds(Form->Memo1->Text()));
        else
            EXPECT_TRUE(NoRecordLeft());
    }
}

TEST_F(RecoveryTest, NewOpenAndCloseAfterDiscardingLeaveNothingToOffer)
{
    WriteBytes(PathOf("other.txt"), "other");
    struct Case {
        const char *name;
        std::function<void()> discard;
    } cases[] = {
        {"New", [&] { Choose(Form->FileNew); }},
        {"Open", [&] { Open(PathOf("other.txt")); }},
        {"close", [&] { Form->close(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        Type("changes given up");
        ASSERT_TRUE(RecordHolds("changes given up"));
        Dialogs.MessageBoxAnswers = {IDNO};
        c.discard();
        Kill();
        Restart({});
        EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
    }
}

TEST_F(RecoveryTest, ARecordLeftByAKilledInstanceIsOfferedAndRecoveredBoundToItsFile)
{
    const QByteArray onDisk = "line one\nline two\n";
    WriteBytes(PathOf("doc.txt"), onDisk);
    Form->StartRecovery();
    Open(PathOf("doc.txt"));
    Type(QStringLiteral("typed \U0001F600 text"));
    const QString text = Form->Memo1->Text();
    Kill();
    {
        TScopedLanguage english("en_US");
        Restart({IDYES});
    }
    const auto questions = Dialogs.CallsOf("MessageBox");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].Text.contains(PathOf("doc.txt"))) << questions[0].Text.toStdString();
    EXPECT_TRUE(questions[0].Text.contains(QDateTime::currentDateTime().toString("yyyy-MM-dd")));
    EXPECT_TRUE(questions[0].Text.contains(QStringLiteral("%1 characters").arg(text.size() - 1)));
    EXPECT_FALSE(questions[0].Text.contains("damaged"));
    EXPECT_EQ(Form->Memo1->Text(), text);
    EXPECT_TRUE(Form->Memo1->Modified());
    EXPECT_EQ(Form->FileName(), PathOf("doc.txt"));
    EXPECT_EQ(Form->Memo1->Lines.LineBreaks(), TLineBreaks::Lf);
    EXPECT_EQ(ReadBytes(PathOf("doc.txt")), onDisk);
    // The recovered text is recorded again under the record taken over.
    ASSERT_TRUE(RecordHolds(text));
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(PathOf("doc.txt")), text.toUtf8().replace("\r\n", "\n"));
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").size() == 1) << "no changed-file question for an unchanged file";
}

TEST_F(RecoveryTest, AFileChangedSinceItsRecordAsksBeforeTheRecoveredTextOverwritesIt)
{
    WriteBytes(PathOf("doc.txt"), "old");
    Form->StartRecovery();
    Open(PathOf("doc.txt"));
    Type(" and new");
    Kill();
    WriteBytes(PathOf("doc.txt"), "changed by another program");
    Restart({IDYES});
    EXPECT_EQ(Form->Memo1->Text(), "old and new");
    Dialogs.MessageBoxAnswers = {IDNO};
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(PathOf("doc.txt")), "changed by another program");
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").back().Text.contains(QStringLiteral("has been changed by another program")))
        << Dialogs.CallsOf("MessageBox").back().Text.toStdString();
}

TEST_F(RecoveryTest, SeveralRecordsAreOfferedLatestFirstNoRemovesCancelKeeps)
{
    for (const char *text : {"first", "second", "third"}) {
        Restart(Records().isEmpty() ? std::deque<int>{} : std::deque<int>{IDCANCEL});
        Type(text);
        Kill();
        QThread::msleep(5);
    }
    Restart({IDNO, IDCANCEL});
    auto questions = Dialogs.CallsOf("MessageBox");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[0].Text.contains(QStringLiteral("left: 2 more"))) << questions[0].Text.toStdString();
    EXPECT_TRUE(questions[1].Text.contains(QStringLiteral("left: 1 more"))) << questions[1].Text.toStdString();
    EXPECT_TRUE(Form->Memo1->Text().isEmpty());
    Restart({IDYES});
    EXPECT_EQ(Form->Memo1->Text(), "second");
    Restart({IDYES});
    EXPECT_EQ(Form->Memo1->Text(), "first");
    EXPECT_TRUE(Form->Memo1->Modified());
}

TEST_F(RecoveryTest, ARecordOfARunningInstanceIsNotOffered)
{
    Form->StartRecovery();
    Type("still running");
    ASSERT_TRUE(RecordHolds("still running"));
    TScrivaneForm second;
    second.StartRecovery();
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
    second.Memo1->SetModified(false);
}

TEST_F(RecoveryTest, ACutRecordIsRecoveredUpToItsLastCompleteEntryAndTheQuestionSaysSo)
{
    Form->StartRecovery();
    Type("kept");
    ASSERT_TRUE(RecordHolds("kept"));
    Type(" and lost");
    ASSERT_TRUE(RecordHolds("kept and lost"));
    Kill();
    const QString record = StateFolder() + '/' + Records().front();
    QByteArray bytes = ReadBytes(record);
    WriteBytes(record, bytes.left(bytes.size() - 3));
    {
        TScopedLanguage english("en_US");
        Restart({IDYES});
    }
    EXPECT_EQ(Form->Memo1->Text(), "kept");
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").front().Text.contains("damaged"));
}

TEST_F(RecoveryTest, AStateFolderThatCannotBeWrittenIsSaidOnceAndWorkGoesOn)
{
    WriteBytes(PathOf("state"), "a file where the folder should be");
    Form->StartRecovery();
    const auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].Text.contains(StateFolder())) << notices[0].Text.toStdString();
    Type("typing goes on");
    QCoreApplication::processEvents();
    Form->Recovery->Secure();
    EXPECT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Form->Memo1->Text(), "typing goes on");
}

// The meta entry follows the 8-byte magic: its length, its kind, the format
// version, ... and its CRC-32 over the kind and what follows.
QByteArray WithVersion(QByteArray record, quint16 version)
{
    const quint32 length = qFromLittleEndian<quint32>(record.constData() + 8);
    qToLittleEndian<quint16>(version, record.data() + 13);
    qToLittleEndian<quint32>(Crc32(QByteArrayView(record).sliced(12, 1 + length)), record.data() + 13 + length);
    return record;
}

TEST_F(RecoveryTest, WhatCannotBeReadIsMovedAsideSaidOnceAndKeptThirtyDays)
{
    struct Case {
        const char *name;
        std::function<QByteArray(QByteArray)> damage;
    } cases[] = {
        {"another format", [](QByteArray record) { return record.replace(0, 8, "SCRVREC9"); }},
        {"another version", [](QByteArray record) { return WithVersion(record, 2); }},
        {"a byte of its first entry", [](QByteArray record) { return record.replace(20, 1, "\xFF"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        Type("the text behind it");
        ASSERT_TRUE(RecordHolds("the text behind it"));
        Kill();
        const QString name = Records().front();
        const QByteArray damaged = c.damage(ReadBytes(StateFolder() + '/' + name));
        WriteBytes(StateFolder() + '/' + name, damaged);
        WriteBytes(StateFolder() + "/notes.txt", "a file of the folder's own");
        {
            TScopedLanguage english("en_US");
            Restart({});
        }
        const auto notices = Dialogs.CallsOf("MessageBox");
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
        for (const QString &said : {StateFolder() + "/damaged", name, QStringLiteral("notes.txt")})
            EXPECT_TRUE(notices[0].Text.contains(said)) << notices[0].Text.toStdString();
        EXPECT_EQ(ReadBytes(StateFolder() + "/damaged/" + name), damaged);
        EXPECT_EQ(ReadBytes(StateFolder() + "/damaged/notes.txt"), "a file of the folder's own");
        EXPECT_TRUE(Records().isEmpty());
        Restart({});
        EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty()) << "said once";
    }
    // Kept thirty days from when it was set aside, then removed.
    const QString kept = StateFolder() + "/damaged/notes.txt";
    const auto ageDays = [&](int days) {
        const struct timespec times[2] = {{time(nullptr) - days * 86400, 0}, {time(nullptr) - days * 86400, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(kept).constData(), times, 0), 0);
    };
    ageDays(29);
    Restart({});
    EXPECT_TRUE(QFile::exists(kept));
    ageDays(31);
    Restart({});
    EXPECT_FALSE(QFile::exists(kept));
}

TEST_F(RecoveryTest, ARecordOfTheTextItsFileHoldsIsRemovedWithoutAQuestion)
{
    WriteBytes(PathOf("doc.txt"), "line one\nline two\n");
    Form->StartRecovery();
    Open(PathOf("doc.txt"));
    Type("typed");
    ASSERT_TRUE(RecordHolds(Form->Memo1->Text()));
    Kill();
    // Saved meanwhile by another program, or a save whose record a kill left.
    WriteBytes(PathOf("doc.txt"), "line one\nline two\ntyped");
    Restart({});
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
    EXPECT_TRUE(Records().isEmpty());
    EXPECT_TRUE(Bases().isEmpty());
}

TEST_F(RecoveryTest, UndoingBackToTheSavedTextRemovesTheRecordAndTheNextChangeRecordsAgain)
{
    WriteBytes(PathOf("doc.txt"), "opened\n");
    struct Case {
        const char *name;
        std::function<void()> start;
    } cases[] = {
        {"opened", [&] { Open(PathOf("doc.txt")); }},
        {"saved", [&] {
             Type("saved");
             Dialogs.SaveAnswers = {PathOf("saved.txt")};
             Choose(Form->FileSave);
         }},
        {"new", [&] { Choose(Form->FileNew); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        c.start();
        const QString saved = Form->Memo1->Text();
        Type("abc");
        ASSERT_TRUE(RecordHolds(saved + "abc"));
        Form->Memo1->Undo();
        ASSERT_EQ(Form->Memo1->Text(), saved);
        EXPECT_TRUE(NoRecordLeft());
        Form->Memo1->Redo();
        EXPECT_TRUE(RecordHolds(saved + "abc"));
        Form->Memo1->Undo();
        EXPECT_TRUE(NoRecordLeft());
        Kill();
        Restart({});
        EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
        Form->Memo1->SetModified(false);
        if (QFile::exists(PathOf("saved.txt")))
            QFile::remove(PathOf("saved.txt"));
    }
}

TEST_F(RecoveryTest, ATextReachedThroughOtherStepsThanTheSavedOnesKeepsTheRecord)
{
    WriteBytes(PathOf("doc.txt"), "opened");
    Form->StartRecovery();
    Open(PathOf("doc.txt"));
    Type(" one");
    Choose(Form->FileSave);
    Form->Memo1->Undo();
    // As many steps done as at the save, but not the saved ones.
    Type("x");
    Form->Memo1->Undo();
    Form->Memo1->Redo();
    EXPECT_TRUE(RecordHolds("openedx"));
}

TEST_F(RecoveryTest, AStateFolderTheUserLinkedKeepsItsMode)
{
    const QString own = PathOf("own state");
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(chmod(QFile::encodeName(own).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(PathOf("state")));
    ASSERT_TRUE(QFile::link(own, StateFolder()));
    Form->StartRecovery();
    Type("kept in the linked folder");
    ASSERT_TRUE(RecordHolds("kept in the linked folder"));
    EXPECT_EQ(QDir(own).entryList({"*.record"}, QDir::Files).size(), 1);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(own).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);
}

// Another user's folder is not the user's state folder, even through the
// user's own link: it is not written to (the system refuses it) and nothing
// of it changes.
TEST_F(RecoveryTest, AStateFolderLinkedToAnotherUsersFolderIsRefusedAndKeepsItsMode)
{
    if (const QString parentFolder = UnprivilegedChildFolder(); !parentFolder.isEmpty()) {
        const TScopedVariable state("XDG_STATE_HOME", QFile::encodeName(parentFolder + "/state").constData());
        Form->StartRecovery();
        for (const auto &notice : Notices())
            std::cout << "notice: " << notice.Text.toStdString() << "\n";
        std::cout << "recording: " << Form->Recovery->Started() << std::endl;
        return;
    }
    const QString others = PathOf("root's state");
    ASSERT_TRUE(QDir().mkpath(others));
    ASSERT_TRUE(QDir().mkpath(PathOf("state")));
    for (const QString &path : {Folder.path(), others, PathOf("state")})
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0755), 0);
    ASSERT_TRUE(QFile::link(others, StateFolder()));
    const std::optional<QString> report = RunTestAsUnprivilegedChild(Folder.path());
    if (!report)
        GTEST_SKIP() << "no child can run as the user 65534 here (setpriv needs root)";
    EXPECT_TRUE(report->contains("notice: ") && report->contains(StateFolder())) << report->toStdString();
    EXPECT_TRUE(report->contains("recording: 0")) << report->toStdString();
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(others).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    EXPECT_TRUE(QDir(others).isEmpty());
}

// The Chinese sentence runs on after the untitled document's name; a space
// sets off only a path.
TEST_F(RecoveryTest, TheChineseQuestionNamesTheDocumentWithoutAStraySpace)
{
    WriteBytes(PathOf("doc.txt"), "opened");
    struct Case {
        const char *name;
        std::function<void()> start;
        QString says;
    } cases[] = {
        {"untitled", [] {}, QStringLiteral("。未命名文档中未保存的更改")},
        {"file", [&] { Open(PathOf("doc.txt")); }, QStringLiteral("。%1 中未保存的更改").arg(PathOf("doc.txt"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Restart({});
        c.start();
        Type("typed");
        ASSERT_TRUE(RecordHolds(Form->Memo1->Text()));
        Kill();
        {
            TScopedLanguage chinese("zh_CN");
            Restart({IDNO});
        }
        const auto questions = Dialogs.CallsOf("MessageBox");
        ASSERT_EQ(questions.size(), 1u);
        EXPECT_TRUE(questions[0].Text.contains(c.says)) << questions[0].Text.toStdString();
    }
}

TEST_F(RecoveryTest, NoProgressWindowStaysBesideTheRecoveryQuestion)
{
    WriteBytes(PathOf("doc.txt"), QByteArray(300000, 'a'));
    Form->StartRecovery();
    Open(PathOf("doc.txt"));
    Type("typed");
    ASSERT_TRUE(RecordHolds(Form->Memo1->Text()));
    Kill();
    TScriptedProgress progress;
    int windowsBesideQuestion = -1;
    Dialogs.OnMessageBox = [&](const TScriptedDialogs::TCall &) { windowsBesideQuestion = progress.OpenWindows; };
    Form->Memo1->SetModified(false);
    Form = std::make_unique<TScrivaneForm>();
    Dialogs.Calls.clear();
    Dialogs.MessageBoxAnswers = {IDYES};
    RunGuarded([&] { Form->StartRecovery(); });
    Dialogs.OnMessageBox = nullptr;
    EXPECT_FALSE(progress.Titles.isEmpty()) << "reading the record showed its progress";
    EXPECT_EQ(windowsBesideQuestion, 0);
    EXPECT_EQ(Form->Memo1->Text(), QString(300000, u'a') + "typed");
}

} // namespace
