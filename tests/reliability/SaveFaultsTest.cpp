// Saving when the file changed under the document: removed, replaced, a link,
// and the settings file failing at close.
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include "Reliability.h"
#include "platform/System.h"

namespace {

using SaveFaultsTest = ReliabilityTest;

TEST_F(SaveFaultsTest, AFileRemovedSinceOpenIsCreatedAgain)
{
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "opened");
    Open(path);
    Type(" edited");
    QFile::remove(path);
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(path), QByteArray("opened edited"));
    EXPECT_FALSE(Form->Memo1->Modified());
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
}

TEST_F(SaveFaultsTest, AFileReplacedByAFolderKeepsTheDocumentModified)
{
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "opened");
    Open(path);
    Type(" edited");
    QFile::remove(path);
    QDir(Folder.path()).mkdir("doc.txt");
    Choose(Form->FileSave);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_TRUE(ErrorBoxes()[0].Text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_EQ(FolderEntries(), QStringList{"doc.txt"});
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("opened edited"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

TEST_F(SaveFaultsTest, ASymbolicLinkStaysALinkAndItsTargetGetsTheText)
{
    QDir(Folder.path()).mkdir("real");
    const QString target = PathOf("real/doc.txt"), link = PathOf("link.txt");
    WriteBytes(target, QByteArray("\xFF\xFE" "a\0", 4));
    ASSERT_EQ(symlink("real/doc.txt", link.toLocal8Bit().constData()), 0); // relative, as users make them
    Open(link);
    Type("b");
    Choose(Form->FileSave);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(ReadBytes(target), QByteArray("\xFF\xFE" "a\0b\0", 6));
    EXPECT_EQ(Form->FileName(), link);
    EXPECT_EQ(QDir(PathOf("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
}

// A save writes a new file and renames it over the old one, so that a failure
// never leaves half a file. The other names of a hard-linked file therefore
// keep the old content: the link is broken.
TEST_F(SaveFaultsTest, SavingAHardLinkedFileBreaksTheLink)
{
    const QString path = PathOf("doc.txt"), other = PathOf("other.txt");
    WriteBytes(path, "old");
    ASSERT_TRUE(link(path.toLocal8Bit().constData(), other.toLocal8Bit().constData()) == 0);
    Open(path);
    Type(" new");
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(path), QByteArray("old new"));
    EXPECT_EQ(ReadBytes(other), QByteArray("old"));
}

TEST_F(SaveFaultsTest, UnwritableSettingsAtCloseLoseNoDocumentChange)
{
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "opened");
    Open(path);
    Type(" edited");
    QFile::remove(IniFileName);
    ASSERT_TRUE(QDir().mkpath(IniFileName));
    // The settings error first, then the unsaved-changes prompt, answered Yes.
    Dialogs.MessageBoxAnswers = {IDOK, IDYES};
    const bool closed = Form->close();
    QDir(IniFileName).removeRecursively();
    EXPECT_TRUE(closed);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_EQ(ErrorBoxes()[0].Text, QStringLiteral("Unable to write to %1").arg(IniFileName));
    EXPECT_EQ(ReadBytes(path), QByteArray("opened edited"));
}

} // namespace
