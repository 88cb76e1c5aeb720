// Every long command can be cancelled from its progress window, and a
// cancelled one leaves the document, its file and the undo history as they
// were.
#include <QDir>
#include <QPageLayout>
#include <QPageSize>

#include "Fixtures.h"
#include "ScriptedProgress.h"
#include "platform/Dispatch.h"
#include "platform/LineBreaks.h"
#include "platform/widgets/Printer.h"
#include "search/FindDialog.h"

namespace {

// What a cancelled command must leave as it was.
struct TDocumentState {
    QString Text;
    QString FileName;
    bool Modified;
    TEncoding Encoding;
    TLineBreaks LineBreaks;
    bool CanUndo;
    int SelStart;
    int SelLength;
    bool operator==(const TDocumentState &) const = default;
};

TDocumentState StateOf(const TScrivaneForm &form)
{
    const TMemo &memo = *form.Memo1;
    return {memo.Text(), form.FileName(),  memo.Modified(), memo.Lines.Encoding(), memo.Lines.LineBreaks(),
            memo.CanUndo(), memo.SelStart(), memo.SelLength()};
}

// Lines of mixed text, long enough that every tool reports its progress
// more than once.
QString LongText()
{
    QStringList lines;
    for (int i = 0; i < 40000; ++i)
        lines << QStringLiteral("Line %1 of text, 中文 and digits 12345").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

class CancelCommandsTest : public TFormTest {
protected:
    // A document loaded from a UTF-8 file with signature and then edited,
    // so that name, encoding, modified flag and undo all differ from a new
    // document.
    void OpenEditedDocument(const QString &text)
    {
        WriteBytes(PathOf("doc.txt"), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
        ASSERT_TRUE(RunGuarded([&] { Form->OpenFile(PathOf("doc.txt")); }));
        Form->Memo1->SetSelStart(0);
        Form->Memo1->ReplaceSel(QStringLiteral("x"), true);
        Form->Memo1->SetSel(3, 5);
    }

    // Runs the item's command with a cancel at the given progress update;
    // the command must end silently, its window closed.
    void RunCancelled(TMenuItem *item, int cancelAtUpdate = 1)
    {
        TScriptedProgress progress(cancelAtUpdate);
        const size_t boxesBefore = Dialogs.CallsOf("MessageBox").size();
        EXPECT_FALSE(RunGuarded([&] { item->Click(); })) << item->objectName().toStdString();
        EXPECT_GE(progress.Titles.size(), 1) << item->objectName().toStdString();
        EXPECT_EQ(progress.OpenWindows, 0);
        EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), boxesBefore) << "a cancel shows no message";
    }
};

TEST_F(CancelCommandsTest, CancelledOpenKeepsThePreviousDocument)
{
    OpenEditedDocument(QStringLiteral("first document\r\n"));
    WriteBytes(PathOf("other.txt"), QByteArray("\xFF\xFE") + QByteArray("o\0t\0h\0e\0r\0", 10));
    const TDocumentState before = StateOf(*Form);
    Dialogs.MessageBoxAnswers.push_back(IDNO); // do not save the changes
    Dialogs.OpenAnswers.push_back(PathOf("other.txt"));
    TScriptedProgress progress(1);
    EXPECT_FALSE(RunGuarded([&] { Form->FileOpen->Click(); }));
    EXPECT_EQ(progress.Titles, QStringList{QStringLiteral("Opening %1…").arg(PathOf("other.txt"))});
    EXPECT_TRUE(StateOf(*Form) == before);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("doc.txt - Scrivane"));
}

TEST_F(CancelCommandsTest, CancelledReloadKeepsTheDocumentAndAsksAgainNextTime)
{
    OpenEditedDocument(QStringLiteral("first document\r\n"));
    WriteBytes(PathOf("doc.txt"), QByteArray("\xEF\xBB\xBF") + LongText().toUtf8());
    const TDocumentState before = StateOf(*Form);
    Dialogs.MessageBoxAnswers = {IDYES};
    {
        TScriptedProgress progress(1);
        EXPECT_FALSE(RunGuarded([&] { Form->CheckFileChanged(true); }));
        EXPECT_EQ(progress.Titles, QStringList{QStringLiteral("Opening %1…").arg(PathOf("doc.txt"))});
    }
    EXPECT_TRUE(StateOf(*Form) == before);
    // The file is still not the document's: Save asks before overwriting it.
    Dialogs.MessageBoxAnswers = {IDNO};
    EXPECT_FALSE(RunGuarded([&] { Form->FileSave->Click(); }));
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 2u);
}

// A file of several pieces, cancelled at every report of its reading,
// decoding and line indexing, until the open is let through.
TEST_F(CancelCommandsTest, OpenCancelledWhileDecodingKeepsThePreviousDocument)
{
    OpenEditedDocument(QStringLiteral("first document\r\n"));
    const QString text = LongText() + QStringLiteral("\n") + LongText();
    WriteBytes(PathOf("large.txt"), text.toUtf8());
    const TDocumentState before = StateOf(*Form);
    int cancelAt = 1;
    for (;; ++cancelAt) {
        Dialogs.MessageBoxAnswers.push_back(IDNO);
        Dialogs.OpenAnswers.push_back(PathOf("large.txt"));
        TScriptedProgress progress(cancelAt);
        if (RunGuarded([&] { Form->FileOpen->Click(); }))
            break;
        ASSERT_TRUE(StateOf(*Form) == before) << cancelAt;
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("doc.txt - Scrivane"));
    }
    // A report before each of the file's pieces of a megabyte.
    EXPECT_GE(cancelAt, 4);
    EXPECT_EQ(Form->Memo1->Text(), WithCrLfBreaks(text));
    EXPECT_EQ(Form->FileName(), PathOf("large.txt"));
}

TEST_F(CancelCommandsTest, CancelledSaveLeavesTheOldFileAndTheDocumentModified)
{
    OpenEditedDocument(LongText());
    const QByteArray onDisk = ReadBytes(PathOf("doc.txt"));
    const TDocumentState before = StateOf(*Form);
    RunCancelled(Form->FileSave);
    EXPECT_EQ(ReadBytes(PathOf("doc.txt")), onDisk);
    EXPECT_TRUE(StateOf(*Form) == before);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.txt")}) << "no temporary file stays behind";
    // Saving again afterwards works as usual.
    EXPECT_TRUE(RunGuarded([&] { Form->FileSave->Click(); }));
    EXPECT_FALSE(Form->Memo1->Modified());
}

TEST_F(CancelCommandsTest, CancelledSaveAsWritesNothingAndKeepsTheName)
{
    OpenEditedDocument(LongText());
    const TDocumentState before = StateOf(*Form);
    Dialogs.SaveAnswers.push_back(PathOf("copy.txt"));
    RunCancelled(Form->FileSaveAs);
    EXPECT_TRUE(StateOf(*Form) == before);
    EXPECT_FALSE(QFile::exists(PathOf("copy.txt")));
}

// A cancel during the prompt's save stops the command that asked for it.
TEST_F(CancelCommandsTest, CancelledSaveInTheUnsavedChangesPromptStopsNew)
{
    OpenEditedDocument(LongText());
    const TDocumentState before = StateOf(*Form);
    Dialogs.MessageBoxAnswers.push_back(IDYES);
    TScriptedProgress progress(1);
    EXPECT_FALSE(RunGuarded([&] { Form->FileNew->Click(); }));
    EXPECT_TRUE(StateOf(*Form) == before);
}

TEST_F(CancelCommandsTest, CancelledReplaceAllLeavesTheTextAndTheUndoHistory)
{
    OpenEditedDocument(LongText());
    const TDocumentState before = StateOf(*Form);
    Form->ReplaceDialog1->SetFindText(QStringLiteral("text"));
    Form->ReplaceDialog1->SetReplaceText(QStringLiteral("TEXT"));
    // Cancelled at the first report and further on.
    for (const int cancelAt : {1, 3}) {
        TScriptedProgress progress(cancelAt);
        EXPECT_FALSE(RunGuarded([&] {
            Form->ReplaceDialog1->SetOptions(frDown | frReplaceAll);
            Form->ReplaceDialog1Replace(nullptr);
        }));
        EXPECT_EQ(progress.Titles, QStringList{QStringLiteral("Replacing all…")});
        EXPECT_EQ(Form->Memo1->Text(), before.Text) << cancelAt;
        EXPECT_EQ(Form->Memo1->CanUndo(), before.CanUndo);
        EXPECT_EQ(Form->Memo1->Modified(), before.Modified);
    }
}

TEST_F(CancelCommandsTest, EveryToolCancelledLeavesTheText)
{
    TMenuItem *TScrivaneForm::*const tools[] = {
        &TScrivaneForm::NoBank,     &TScrivaneForm::NoSpace,          &TScrivaneForm::NoNumber,
        &TScrivaneForm::NoLetter,   &TScrivaneForm::upperCase,        &TScrivaneForm::Lowercase,
        &TScrivaneForm::CombineOne, &TScrivaneForm::UpperFirstLatter, &TScrivaneForm::InsertNumber,
        &TScrivaneForm::ReLine,     &TScrivaneForm::mni_InsertRightStr};
    OpenEditedDocument(LongText());
    Form->Memo1->SetSel(0, 0);
    const TDocumentState before = StateOf(*Form);
    for (TMenuItem *TScrivaneForm::*tool : tools) {
        for (const int cancelAt : {1, 4}) {
            Dialogs.InputAnswers.push_back([](const QString &defaultText) { return defaultText; });
            RunCancelled(Form.get()->*tool, cancelAt);
            EXPECT_TRUE(StateOf(*Form) == before) << (Form.get()->*tool)->objectName().toStdString() << cancelAt;
            Dialogs.InputAnswers.clear();
        }
    }
}

TEST_F(CancelCommandsTest, CancelledStatisticsShowNoBox)
{
    Form->Memo1->SetText(LongText());
    TScriptedProgress progress(2);
    EXPECT_FALSE(RunGuarded([&] { Form->Total1->Click(); }));
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
}

TEST_F(CancelCommandsTest, CancelledPrintToAFileWritesNothing)
{
    const QString pdf = PathOf("out.pdf");
    Form->Memo1->SetText(LongText().left(20000));
    const int lines = Form->Memo1->Lines.Count();
    // While the lines are laid out, and while the pages are drawn.
    for (const int cancelAt : {1, lines + 2}) {
        Dialogs.PrintAnswers.push_back([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        TScriptedProgress progress(cancelAt);
        EXPECT_FALSE(RunGuarded([&] { Form->mni_Print->Click(); }));
        EXPECT_EQ(progress.Titles, QStringList{QStringLiteral("Printing…")});
        EXPECT_FALSE(QFile::exists(pdf)) << cancelAt;
    }
    // The next job prints as usual.
    Dialogs.PrintAnswers.push_back([&](QPrinter &) { return true; });
    EXPECT_TRUE(RunGuarded([&] { Form->mni_Print->Click(); }));
    EXPECT_TRUE(QFile::exists(pdf));
}

} // namespace
