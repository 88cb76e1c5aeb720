// The recent-files list: what it holds, the submenu that opens its files,
// and its section of the settings file.
#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QMenu>
#include <QTextDocumentFragment>

#include "ShellTest.h"
#include "platform/Dispatch.h"
#include "platform/files/IniFile.h"

namespace {

class RecentFilesTest : public TShellTest {
protected:
    // Writes content to name in the test's folder and returns the full path, so a test can open a
    // file that really exists; the default content serves when only the name matters.
    QString MakeFile(const QString &name, const QByteArray &content = "text")
    {
        WriteBytes(PathOf(name), content);
        return PathOf(name);
    }

    // The submenu's visible entries: captions, "-" for a separator.
    QStringList Shown() const
    {
        QStringList texts;
        // Hidden actions are skipped, so the list holds only what a user would see; separators
        // become "-" so they compare as plain strings.
        for (QAction *action : Form->RecentFiles->Menu()->actions())
            if (action->isVisible())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    }

    // Index 0 is the newest file, matching the order of RecentFileList().Items(); the index is
    // cast because the item container is indexed by std::size_t.
    TMenuItem *Entry(int index) const { return Form->RecentFiles->Items()[std::size_t(index)]; }
};

// Reopening a file moves it to the front instead of adding it twice, and Save As lists the file it
// saved; the list is capped at TRecentFiles::MaxCount and keeps the newest first.
TEST_F(RecentFilesTest, FilesOpenedOrSavedAreListedNewestFirstEachOnce)
{
    const QString a = MakeFile("a.txt");
    const QString b = MakeFile("b.txt");
    Form->OpenFile(a);
    Form->OpenFile(b);
    // a is already listed, so it moves to the front rather than being added again; the list is now
    // {a, b}.
    Form->OpenFile(a);
    const QString c = PathOf("c.txt");
    // The save dialog answers with c, so Save As writes c and puts it first, giving {c, a, b}.
    Dialogs.SaveAnswers.push_back(c);
    Form->FileSaveAs->Click();
    EXPECT_EQ(Form->RecentFileList().Items(), QStringList({c, a, b}));
    // Three file entries, then a separator and the trailing command caption, make five visible
    // actions.
    ASSERT_EQ(Shown().size(), 5);
    EXPECT_EQ(Shown()[0], QStringLiteral("&1 ") + c);
    EXPECT_EQ(Shown().mid(3), QStringList({QStringLiteral("-"), QStringLiteral("清空文件...")}));
    // The status tip holds the full path; Entry(1) is the second newest, which is a.
    EXPECT_EQ(Entry(1)->Action()->statusTip(), a);

    // Twelve more opens push the list past its cap, so the oldest entries fall off and n11 ends up
    // newest.
    for (int i = 0; i < 12; ++i)
        Form->OpenFile(MakeFile(QStringLiteral("n%1.txt").arg(i)));
    EXPECT_EQ(Form->RecentFileList().Items().size(), TRecentFiles::MaxCount);
    EXPECT_EQ(Form->RecentFileList().Items().constFirst(), PathOf("n11.txt"));
    // Captions are numbered from 1 at index 0, so the tenth entry, Shown()[9], is "10" with its
    // accelerator on the 0.
    EXPECT_TRUE(Shown()[9].startsWith(QStringLiteral("1&0 ")));

    // A plain Save lists the file saved again, as Save As does.
    Form->ClearFiles->Click();
    // The open document is still n11.txt, the last file opened, so Save writes it and lists only
    // that path.
    Form->FileSave->Click();
    EXPECT_EQ(Form->RecentFileList().Items(), QStringList({PathOf("n11.txt")}));
}

TEST_F(RecentFilesTest, AnEntryOpensItsFileAfterTheUnsavedChangesPrompt)
{
    const QString a = MakeFile("a.txt", "first");
    Form->OpenFile(a);
    Form->OpenFile(MakeFile("b.txt", "second"));
    // Changing the text marks the memo modified, so clicking an entry first brings up the
    // unsaved-changes prompt.
    Form->Memo1->SetText(QStringLiteral("changed"));
    // Answering No discards the edit, so a opens with its file's own content and moves back to the
    // front.
    Dialogs.MessageBoxAnswers.push_back(IDNO);
    Entry(1)->Click();
    EXPECT_EQ(Form->FileName(), a);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("first"));
    EXPECT_EQ(Form->RecentFileList().Items().constFirst(), a);

    // Cancel keeps the document.
    Form->Memo1->SetText(QStringLiteral("changed again"));
    // Cancel stops the open, so the guarded click is expected to report false and the document
    // stays a.
    Dialogs.MessageBoxAnswers.push_back(IDCANCEL);
    EXPECT_FALSE(RunGuarded([&] { Entry(1)->Click(); }));
    EXPECT_EQ(Form->FileName(), a);
}

TEST_F(RecentFilesTest, AFileThatIsGoneShowsTheOpenErrorAndLeavesTheList)
{
    const QString gone = MakeFile("gone.txt");
    const QString kept = MakeFile("kept.txt");
    Form->OpenFile(gone);
    Form->OpenFile(kept);
    // The file is deleted after it was listed, so clicking its entry hits a missing file.
    QFile::remove(gone);
    // kept is newest, so Entry(1) is the entry for gone.
    EXPECT_FALSE(RunGuarded([&] { Entry(1)->Click(); }));
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox")[0].Text.startsWith(QStringLiteral("Cannot open file \"%1\"").arg(gone)));
    // The failed entry is dropped from the list, and the document that was open stays open.
    EXPECT_EQ(Form->RecentFileList().Items(), QStringList({kept}));
    EXPECT_EQ(Form->FileName(), kept);

    Form->ClearFiles->Click();
    EXPECT_TRUE(Form->RecentFileList().Items().isEmpty());
    // With no files listed the separator is hidden, so only the trailing command caption is left.
    EXPECT_EQ(Shown(), QStringList({QStringLiteral("清空文件...")}));
}

TEST_F(RecentFilesTest, TheListIsKeptInASectionOfItsOwnWrittenAtClose)
{
    // Leading and trailing spaces and embedded double quotes check that each value is wrapped in
    // quotes and reads back unchanged.
    const QString spaced = MakeFile(" spaced name ");
    const QString quoted = MakeFile("\"quoted\"");
    Form->OpenFile(quoted);
    Form->OpenFile(spaced);
    Form->SaveConfig(Form.get());
    const QString written = QString::fromUtf8(ReadBytes(IniFileName));
    // Keys are numbered from File1 for the newest, and the section ends the file with CRLF line
    // ends; the quotes inside the second name are written as they are.
    EXPECT_TRUE(written.endsWith(QStringLiteral("[RecentFiles]\r\nFile1=\"%1\"\r\nFile2=\"%2\"\r\n").arg(spaced, quoted)))
        << written.toStdString();

    // The new form reads the section back in the order it was written.
    Restart();
    EXPECT_EQ(Form->RecentFileList().Items(), QStringList({spaced, quoted}));
    Form->ClearFiles->Click();
    Form->SaveConfig(Form.get());
    Restart();
    EXPECT_TRUE(Form->RecentFileList().Items().isEmpty());
    // After clearing and saving, no File1 key is left, so the next start sees an empty list.
    EXPECT_FALSE(ReadBytes(IniFileName).contains("File1"));
}

TEST_F(RecentFilesTest, ADamagedListNeverStopsTheStart)
{
    RestartWithSettings("[RecentFiles]\r\nFile1=relative.txt\r\nFile2=/x/b\r\nFile3=/x/b\r\nFile4=\r\nfile5=\"/x/c\"\r\n"
                        "File6\r\n[RecentFiles\r\nFile11=/x/eleven\r\nFile7=" +
                        QByteArray(5000, 'y') + "\r\nFile8=\xff\xfe/\r\n");
    // Only /x/b, kept once despite File3, and the lowercase-keyed, quoted /x/c survive; the
    // relative, empty, keyless, overlong and undecodable entries and File11 are all dropped.
    EXPECT_EQ(Form->RecentFileList().Items(), QStringList({QStringLiteral("/x/b"), QStringLiteral("/x/c")}));
    // Dropping bad entries raises no dialog of any kind at start.
    EXPECT_TRUE(Dialogs.Calls.empty());
}

// A tool tip is read as rich text when it looks like markup, as a label with
// automatic text format reads it.
QString ShownToolTip(const QString &tip)
{
    // Plain text is shown as it is; anything that might be markup is rendered the way a label
    // would render it, with non-breaking spaces turned back into spaces, so the result can be
    // compared with the path.
    if (!Qt::mightBeRichText(tip))
        return tip;
    return QTextDocumentFragment::fromHtml(tip).toPlainText().replace(QChar::Nbsp, u' ');
}

TEST_F(RecentFilesTest, AnEntrysToolTipShowsItsFileNameAsItIsNeverAsMarkup)
{
    // Each name would change if it were read as markup: a bold tag, entities that decode, and a
    // double space that would collapse.
    for (const QString &name : {QStringLiteral("plain.txt"), QStringLiteral("<b>bold.txt"),
                                QStringLiteral("a&lt;b.txt"), QStringLiteral("a&amp;b  c.txt")}) {
        const QString file = MakeFile(name);
        Form->OpenFile(file);
        EXPECT_EQ(ShownToolTip(Entry(0)->Action()->toolTip()), file);
        EXPECT_EQ(Entry(0)->Action()->statusTip(), file);
    }
}

// A key written twice by hand is read once; emptying the list removes both.
TEST_F(RecentFilesTest, ClearingEmptiesAListWithAKeyRepeatedByHand)
{
    // With File1 written twice, only the first value, /x/a, is read.
    RestartWithSettings("[RecentFiles]\r\nFile1=/x/a\r\nFile1=/x/b\r\n");
    EXPECT_EQ(Form->RecentFileList().Items(), QStringList({QStringLiteral("/x/a")}));
    Form->ClearFiles->Click();
    Form->SaveConfig(Form.get());
    Restart();
    EXPECT_TRUE(Form->RecentFileList().Items().isEmpty());
    // Clearing and saving removes both copies of the repeated key.
    EXPECT_FALSE(ReadBytes(IniFileName).contains("File1"));
}

// Index 0 gives "&1 " and the home folder becomes "~"; & is doubled so it is not taken as an
// accelerator. Index 9 gives "1&0 ", and a tab becomes U+FFFD. A long path is elided in the middle
// with an ellipsis and keeps its start and its file name.
TEST(RecentFileCaptions, NumberHomeFolderAmpersandsAndLongPaths)
{
    // The caption width is measured with the default font's metrics, which decides where the long
    // path is cut.
    const QFontMetrics metrics{QFont()};
    const QString home = QDir::homePath();
    EXPECT_EQ(RecentFileCaption(0, home + QStringLiteral("/a&b.txt"), metrics), QStringLiteral("&1 ~/a&&b.txt"));
    EXPECT_EQ(RecentFileCaption(9, QStringLiteral("/tmp/x\ty"), metrics), QStringLiteral("1&0 /tmp/x\uFFFDy"));
    const QString deep = QStringLiteral("/srv/") + QStringLiteral("folder/").repeated(40) + QStringLiteral("end.txt");
    const QString caption = RecentFileCaption(1, deep, metrics);
    EXPECT_TRUE(caption.startsWith(QStringLiteral("&2 /srv/folder")));
    EXPECT_TRUE(caption.endsWith(QStringLiteral("end.txt")));
    EXPECT_TRUE(caption.contains(QChar(0x2026)));
    EXPECT_LT(caption.size(), deep.size());
}

} // namespace
