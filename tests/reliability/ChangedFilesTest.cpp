// Saving over a file that is no longer the one the document was read from or
// last written to: another program wrote or replaced it, gave it to another
// owner, or put a symbolic link in its place.
#include <QFile>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "Reliability.h"
#include "platform/LineBreaks.h"

namespace {

// %1 is the full path; the Yes/No question shown when a save would overwrite a file that changed
// since it was read or written.
const QString ChangedPrompt = QStringLiteral("%1 has been changed by another program.\r\nDo you want to overwrite it?");

// Every test here shares one document path, and the English interface is held for the fixture's
// lifetime so prompts compare to English text.
class ChangedFilesTest : public ReliabilityTest {
protected:
    const QString Path = PathOf("doc.txt");
    TScopedLanguage English{"en_US"};

    // Each call starts from the same state: Path holds "opened", the memo shows "opened edited"
    // and is modified.
    void OpenAndEdit()
    {
        WriteBytes(Path, "opened");
        Form->Memo1->SetModified(false); // the last case's edits are dropped
        Open(Path);
        Type(" edited");
    }
    // Expects exactly one MessageBox, a Yes/No with the information icon, and returns its text;
    // with none it returns an empty string so the caller's comparison fails instead of indexing an
    // empty list.
    QString OnlyQuestion() const
    {
        const auto boxes = Dialogs.CallsOf("MessageBox");
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes.empty() || boxes[0].Flags == unsigned(MB_YESNO | MB_ICONINFORMATION));
        return boxes.empty() ? QString() : boxes[0].Text;
    }
};

// Sets both access and modification time to whole seconds; a failure is fatal only to this helper.
void SetModifiedTime(const QString &path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// For each kind of change No is tried before Yes, and OpenAndEdit restarts from the same file
// every time.
TEST_F(ChangedFilesTest, AChangedFileIsOverwrittenOnlyAfterYes)
{
    struct Case {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"written", [&] { WriteBytes(Path, "written by another program"); }},
        {"same size, later time",
         [&] {
             // Same length as "opened" and a time ten seconds ahead, so the size cannot give the
             // change away.
             WriteBytes(Path, "OPENED");
             SetModifiedTime(Path, time(nullptr) + 10);
         }},
        {"replaced",
         [&] {
             // rename puts a different file under the name Path, which keeps the name but is no
             // longer the file read.
             WriteBytes(PathOf("new"), "other");
             ASSERT_EQ(rename(QFile::encodeName(PathOf("new")).constData(), QFile::encodeName(Path).constData()), 0);
         }},
    };
    for (const Case &c : cases) {
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(testing::Message() << c.name << (answer == IDYES ? " Yes" : " No"));
            OpenAndEdit();
            c.change();
            // What the other program left, which No must leave alone.
            const QByteArray changed = ReadBytes(Path);
            Dialogs.Reset();
            Dialogs.MessageBoxAnswers = {answer};
            Choose(Form->FileSave);
            EXPECT_EQ(OnlyQuestion(), ChangedPrompt.arg(Path));
            // Yes writes the document over the change and clears the modified flag; No leaves the
            // changed bytes and the document still unsaved.
            EXPECT_EQ(ReadBytes(Path), answer == IDYES ? QByteArray("opened edited") : changed);
            EXPECT_EQ(Form->Memo1->Modified(), answer == IDNO);
            EXPECT_TRUE(ErrorBoxes().empty());
        }
    }
    // Once written, the file is the document's again.
    Type("!");
    // After the last Yes the file is known again, so this save asks nothing and writes at once.
    Dialogs.Reset();
    Choose(Form->FileSave);
    EXPECT_TRUE(Dialogs.Calls.empty());
    EXPECT_EQ(ReadBytes(Path), QByteArray("opened edited!"));
}

TEST_F(ChangedFilesTest, NoFromTheUnsavedChangesPromptKeepsTheDocumentInChinese)
{
    // Overrides the fixture's English for this test only.
    TScopedLanguage chinese("zh_CN");
    OpenAndEdit();
    WriteBytes(Path, "written by another program");
    // The first Yes answers the save question that New raises for a modified document; the second
    // box is the changed-file question, and its No cancels New as well, so text, name and flag
    // stay.
    Dialogs.MessageBoxAnswers = {IDYES, IDNO};
    Choose(Form->FileNew);
    const auto boxes = Dialogs.CallsOf("MessageBox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Text, QStringLiteral("%1 已被其他程序修改。\r\n要覆盖它吗？").arg(Path));
    EXPECT_EQ(ReadBytes(Path), QByteArray("written by another program"));
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("opened edited"));
    EXPECT_EQ(Form->FileName(), Path);
    EXPECT_TRUE(Form->Memo1->Modified());
}

// Save As under a new name writes without asking, even though Path changed meanwhile.
TEST_F(ChangedFilesTest, SaveAsToAnotherNameDoesNotAsk)
{
    OpenAndEdit();
    WriteBytes(Path, "written by another program");
    Dialogs.SaveAnswers = {PathOf("other.txt")};
    Choose(Form->FileSaveAs);
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
    EXPECT_EQ(ReadBytes(PathOf("other.txt")), QByteArray("opened edited"));
}

TEST_F(ChangedFilesTest, ANewOwnerOrALinkInPlaceOfTheFileIsAskedAbout)
{
    // chown to another user needs root; 65534 serves as the other owner and group.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const QString other = PathOf("other.txt");
    struct Case {
        const char *name;
        std::function<void()> change;
        QString question;
    } cases[] = {
        {"owner", [&] { ASSERT_EQ(chown(QFile::encodeName(Path).constData(), 65534, 65534), 0); },
         QStringLiteral("%1 now belongs to another owner.\r\nDo you want to overwrite it?")},
        {"link",
         [&] {
             // Path becomes a symbolic link to other, so a write through it would reach other's
             // content.
             QFile::remove(Path);
             ASSERT_TRUE(QFile::link(other, Path));
         },
         QStringLiteral("%1 has been replaced by a symbolic link.\r\nDo you want to write to the file it points to?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a regular file, because the previous case may have left a link at
        // Path.
        QFile::remove(Path);
        WriteBytes(other, "someone else's");
        OpenAndEdit();
        c.change();
        Dialogs.Reset();
        // Answering No must leave other untouched and the document unsaved, whichever question was
        // asked.
        Dialogs.MessageBoxAnswers = {IDNO};
        Choose(Form->FileSave);
        EXPECT_EQ(OnlyQuestion(), c.question.arg(Path));
        EXPECT_EQ(ReadBytes(other), QByteArray("someone else's"));
        EXPECT_TRUE(Form->Memo1->Modified());
    }
}

TEST_F(ChangedFilesTest, AnotherUsersLinkInAStickySharedFolderIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "making another user's link needs root";
    // 01777 makes the test folder writable by anyone with the sticky bit set, like a shared
    // temporary folder.
    ASSERT_EQ(chmod(QFile::encodeName(Folder.path()).constData(), 01777), 0);
    const QString victim = PathOf("victim.txt");
    WriteBytes(victim, "precious");
    OpenAndEdit();
    QFile::remove(Path);
    ASSERT_TRUE(QFile::link(victim, Path));
    // lchown changes the link itself, not victim, so the link belongs to user 65534 while victim
    // does not.
    ASSERT_EQ(lchown(QFile::encodeName(Path).constData(), 65534, 65534), 0);
    // No answers are queued: the save must be refused outright and victim keep its content.
    Choose(Form->FileSave);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_EQ(ErrorBoxes()[0].Text, QStringLiteral("Cannot create file \"%1\". It has been replaced by another "
                                                   "user's symbolic link in a folder that anyone can write to")
                                        .arg(Path));
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(ReadBytes(victim), QByteArray("precious"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

// Another program changes or removes the file while the document is open:
// what the user is told on coming back to the window, and the reload.
class WatchedFileTest : public ChangedFilesTest {
protected:
    // The reload question names only the file's name, not its full path.
    const QString Reload = QStringLiteral("doc.txt was changed by another program.\r\nReload it?");
    // Appended to Reload when accepting would drop unsaved edits.
    const QString LosesChanges = QStringLiteral("\r\n\r\nYour unsaved changes here would be lost.");

    // Runs the check made when the user comes back to the window, with a fresh record of dialogs
    // and the given answers queued in order.
    void CameBack(std::deque<int> answers = {})
    {
        Dialogs.Reset();
        Dialogs.MessageBoxAnswers = std::move(answers);
        RunGuarded([this] { Form->CheckFileChanged(true); });
    }
};

TEST_F(WatchedFileTest, YesReloadsWhereTheCaretWasAndUndoBringsTheOldTextBack)
{
    QByteArray lines;
    for (int i = 0; i < 200; ++i)
        lines += "line " + QByteArray::number(i) + "\n";
    WriteBytes(Path, lines);
    Open(Path);
    TMemo &memo = *Form->Memo1;
    memo.SetSelStart(memo.LineIndex(150) + 3);
    const int top = memo.FirstVisibleLine();
    ASSERT_GT(top, 0);
    WriteBytes(Path, "new first line\n" + lines);
    CameBack({IDYES});
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Text, Reload);
    EXPECT_EQ(Dialogs.Calls[0].Flags, unsigned(MB_YESNO | MB_ICONINFORMATION));
    EXPECT_EQ(memo.Text(), WithCrLfBreaks(QString::fromUtf8("new first line\n" + lines)));
    EXPECT_FALSE(memo.Modified());
    // The caret keeps its line and column numbers (3, 150) and the view its top line, rather than
    // following the shifted text.
    EXPECT_EQ(memo.CaretPos(), QPoint(3, 150));
    EXPECT_EQ(memo.FirstVisibleLine(), top);
    // The memo shows CRLF breaks but remembers the file's LF for the next save.
    EXPECT_EQ(memo.Lines.LineBreaks(), TLineBreaks::Lf);
    // The file is the document's now: nothing more to ask.
    CameBack();
    EXPECT_TRUE(Dialogs.Calls.empty());
    // One Undo brings back the text from before the reload and the old caret offset, and the
    // document counts as modified since it no longer matches the file.
    memo.Undo();
    EXPECT_EQ(memo.Text(), WithCrLfBreaks(QString::fromUtf8(lines)));
    EXPECT_EQ(memo.SelStart(), memo.LineIndex(150) + 3);
    EXPECT_TRUE(memo.Modified());
}

TEST_F(WatchedFileTest, AReloadKeepsTheEncodingUnlessTheFileNowNamesAnother)
{
    struct Case {
        const char *name;
        QByteArray written;
        TEncoding::Kind encoding;
    } cases[] = {
        // Without its signature the file is still read as the document's UTF-8.
        {"signature left out", "caf\xC3\xA9", TEncoding::UTF8},
        {"now UTF-16", QByteArray("\xFF\xFE" "c\0a\0f\0\xE9\0", 10), TEncoding::UTF16LE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a UTF-8 file with its signature and then rewrites it.
        WriteBytes(Path, "\xEF\xBB\xBFold");
        Open(Path);
        WriteBytes(Path, c.written);
        CameBack({IDYES});
        EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("café"));
        EXPECT_EQ(Form->Memo1->Lines.Encoding().kind, c.encoding);
    }
}

TEST_F(WatchedFileTest, WithUnsavedChangesNoIsTheDefaultAndSaveStillAsks)
{
    OpenAndEdit();
    WriteBytes(Path, "written by another program");
    CameBack({IDNO});
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Text, Reload + LosesChanges);
    // MB_DEFBUTTON2 makes No the default button when a reload would drop edits.
    EXPECT_EQ(Dialogs.Calls[0].Flags, unsigned(MB_YESNO | MB_ICONINFORMATION | MB_DEFBUTTON2));
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("opened edited"));
    EXPECT_TRUE(Form->Memo1->Modified());
    // Answered: not asked again until the file changes again.
    CameBack();
    EXPECT_TRUE(Dialogs.Calls.empty());
    Dialogs.MessageBoxAnswers = {IDNO};
    // No to the reload does not make the file the document's again: the save still asks, and No
    // leaves the other program's bytes.
    Choose(Form->FileSave);
    EXPECT_EQ(OnlyQuestion(), ChangedPrompt.arg(Path));
    EXPECT_EQ(ReadBytes(Path), QByteArray("written by another program"));
}

TEST_F(WatchedFileTest, TheQuestionsAreChineseInTheChineseInterface)
{
    TScopedLanguage chinese("zh_CN");
    OpenAndEdit();
    WriteBytes(Path, "written by another program");
    CameBack({IDNO});
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Text, QStringLiteral("doc.txt 已被其他程序更改。\r\n要重新载入它吗？\r\n\r\n"
                                                    "你在此处未保存的更改将会丢失。"));
    QFile::remove(Path);
    // A removed file gets an OK-only notice instead of the reload question.
    CameBack({IDOK});
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    EXPECT_EQ(Dialogs.Calls[0].Text, QStringLiteral("doc.txt 已不存在：它已被其他程序删除或重命名。\r\n"
                                                    "文本仍在此处打开；要保留它，请保存。"));
}

TEST_F(WatchedFileTest, ARemovedFileIsToldOnceAndTheTextCountsAsUnsaved)
{
    WriteBytes(Path, "opened");
    Open(Path);
    QFile::remove(Path);
    CameBack({IDOK});
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices()[0].Text, QStringLiteral("doc.txt no longer exists: another program removed or renamed "
                                                "it.\r\nThe text is still open here; save it to keep it."));
    // The text now counts as unsaved, so leaving it will ask to save.
    EXPECT_TRUE(Form->Memo1->Modified());
    CameBack();
    EXPECT_TRUE(Dialogs.Calls.empty());
    // Closing asks to save it; Yes writes the file anew.
    Dialogs.MessageBoxAnswers = {IDYES};
    // New asks to save the modified text, and Yes recreates Path from it.
    Choose(Form->FileNew);
    EXPECT_EQ(ReadBytes(Path), QByteArray("opened"));
}

TEST_F(WatchedFileTest, OurOwnSavesAskNothing)
{
    OpenAndEdit();
    Choose(Form->FileSave);
    // Saving to Path or to a new name updates what the document knows of its file, so coming back
    // asks nothing.
    CameBack();
    Dialogs.SaveAnswers = {PathOf("copy.txt")};
    Choose(Form->FileSaveAs);
    CameBack();
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
}

TEST_F(WatchedFileTest, AHugeReloadEmptiesTheUndoHistoryAsOpenDoes)
{
    OpenAndEdit();
    WriteBytes(Path, "other");
    // Reloads directly, with no question; the undo history must end up empty, as after Open.
    Form->Memo1->Lines.ReloadFromFile(Path, false);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("other"));
    EXPECT_FALSE(Form->Memo1->CanUndo());
}

// A write in the same tick of the file system's clock as the open leaves
// size and time as they were: the content tells. A file last written long
// before needs no such check.
TEST_F(WatchedFileTest, AWriteInTheSameClockTickIsSeenByTheContent)
{
    WriteBytes(Path, "opened");
    Open(Path);
    const TFileIdentity known = Form->Memo1->Lines.File();
    // Just written, the file is recent enough for its content checksum to be kept.
    ASSERT_TRUE(known.ContentCrc);
    WriteBytes(Path, "OPENED");
    // Same size as "opened" and the recorded times put back exactly, so only the checksum can
    // reveal the change.
    const timespec times[2] = {{known.ModifiedSeconds, known.ModifiedNanoseconds},
                               {known.ModifiedSeconds, known.ModifiedNanoseconds}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(Path).constData(), times, 0), 0);
    CameBack({IDYES});
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("OPENED"));

    // With a modification time an hour old, reopening keeps no checksum.
    SetModifiedTime(Path, time(nullptr) - 3600);
    Open(Path);
    EXPECT_FALSE(Form->Memo1->Lines.File().ContentCrc);
}

} // namespace
