// Saving over a file that is no longer the one the document was read from or
// last written to: another program wrote or replaced it, gave it to another
// owner, or put a symbolic link in its place.
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "Reliability.h"

namespace {

const QString ChangedPrompt = QStringLiteral("%1 has been changed by another program.\r\nDo you want to overwrite it?");

class ChangedFilesTest : public ReliabilityTest {
protected:
    const QString Path = PathOf("doc.txt");
    TScopedLanguage English{"en_US"};

    void OpenAndEdit()
    {
        WriteBytes(Path, "opened");
        Form->Memo1->SetModified(false); // the last case's edits are dropped
        Open(Path);
        Type(" edited");
    }
    QString OnlyQuestion() const
    {
        const auto boxes = Dialogs.CallsOf("MessageBox");
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes.empty() || boxes[0].Flags == unsigned(MB_YESNO | MB_ICONINFORMATION));
        return boxes.empty() ? QString() : boxes[0].Text;
    }
};

void SetModifiedTime(const QString &path, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST_F(ChangedFilesTest, AChangedFileIsOverwrittenOnlyAfterYes)
{
    struct Case {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"written", [&] { WriteBytes(Path, "written by another program"); }},
        {"same size, later time",
         [&] {
             WriteBytes(Path, "OPENED");
             SetModifiedTime(Path, time(nullptr) + 10);
         }},
        {"replaced",
         [&] {
             WriteBytes(PathOf("new"), "other");
             ASSERT_EQ(rename(QFile::encodeName(PathOf("new")).constData(), QFile::encodeName(Path).constData()), 0);
         }},
    };
    for (const Case &c : cases) {
        for (int answer : {IDNO, IDYES}) {
            SCOPED_TRACE(testing::Message() << c.name << (answer == IDYES ? " Yes" : " No"));
            OpenAndEdit();
            c.change();
            const QByteArray changed = ReadBytes(Path);
            Dialogs.Reset();
            Dialogs.MessageBoxAnswers = {answer};
            Choose(Form->FileSave);
            EXPECT_EQ(OnlyQuestion(), ChangedPrompt.arg(Path));
            EXPECT_EQ(ReadBytes(Path), answer == IDYES ? QByteArray("opened edited") : changed);
            EXPECT_EQ(Form->Memo1->Modified(), answer == IDNO);
            EXPECT_TRUE(ErrorBoxes().empty());
        }
    }
    // Once written, the file is the document's again.
    Type("!");
    Dialogs.Reset();
    Choose(Form->FileSave);
    EXPECT_TRUE(Dialogs.Calls.empty());
    EXPECT_EQ(ReadBytes(Path), QByteArray("opened edited!"));
}

TEST_F(ChangedFilesTest, NoFromTheUnsavedChangesPromptKeepsTheDocumentInChinese)
{
    TScopedLanguage chinese("zh_CN");
    OpenAndEdit();
    WriteBytes(Path, "written by another program");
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
             QFile::remove(Path);
             ASSERT_TRUE(QFile::link(other, Path));
         },
         QStringLiteral("%1 has been replaced by a symbolic link.\r\nDo you want to write to the file it points to?")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(Path);
        WriteBytes(other, "someone else's");
        OpenAndEdit();
        c.change();
        Dialogs.Reset();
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
    ASSERT_EQ(chmod(QFile::encodeName(Folder.path()).constData(), 01777), 0);
    const QString victim = PathOf("victim.txt");
    WriteBytes(victim, "precious");
    OpenAndEdit();
    QFile::remove(Path);
    ASSERT_TRUE(QFile::link(victim, Path));
    ASSERT_EQ(lchown(QFile::encodeName(Path).constData(), 65534, 65534), 0);
    Choose(Form->FileSave);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_EQ(ErrorBoxes()[0].Text, QStringLiteral("Cannot create file \"%1\". It has been replaced by another "
                                                   "user's symbolic link in a folder that anyone can write to")
                                        .arg(Path));
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(ReadBytes(victim), QByteArray("precious"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

} // namespace
