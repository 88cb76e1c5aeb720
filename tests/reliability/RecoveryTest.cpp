// Recovery records through the real window: kept while the document has
// unsaved changes, removed by a save, New, Open or a close, and offered back
// at the next start when their instance is gone.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <sys/stat.h>

#include "Reliability.h"
#include "platform/recovery/Recovery.h"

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
    std::vector<TOrphanRecord> Claim() const { return ClaimOrphanRecords(StateFolder()); }
    // The record on disk, once the writer thread has caught up with it.
    bool RecordHolds(const QString &text)
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QStringList records = Records();
            if (records.size() == 1 &&
                ReadRecoveryRecord(ReadBytes(StateFolder() + '/' + records.front())).Text == text)
                return true;
        }
        return false;
    }
    bool NoRecordLeft()
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && !Records().isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return Records().isEmpty();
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
// snapshot of a large document is copied between events; then a journal that
// outgrows its snapshot and is compacted while typing goes on.
TEST_F(RecoveryTest, EditsMadeWhileASnapshotIsCopiedAllReachTheRecord)
{
    Form->StartRecovery();
    QString large;
    for (int i = 0; large.size() < 3'500'000; ++i)
        large += QStringLiteral("第%1行 some text\r\n").arg(i);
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

} // namespace
