// New, Open, Save, Save As, dropped files and the unsaved-changes prompt,
// through the window's commands and scripted dialogs.
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "document/DocumentFormat.h"
#include "platform/Dispatch.h"
#include "platform/System.h"

namespace {

// The unsaved-changes prompt; %1 is filled with the document's name, which is the untitled name
// for a new document and the full path for an opened one.
const QString Prompt = QStringLiteral("是否将未更改保存到 %1?");

// Shared helpers for the document tests: menu commands run as the menu runs them, typing at the
// end of the text, and filtering the scripted message boxes down to error boxes.
class DocumentTest : public TFormTest {
protected:
    // Runs a menu item as the menu does: errors end in the error box.
    void Choose(TMenuItem *item) { RunGuarded([item] { item->Click(); }); }
    // Appends text as if typed, so the control's modified flag is set the same way a user edit
    // would set it.
    void Type(const QString &text)
    {
        // Starts the selection at the text's end, so the replace below appends instead of
        // overwriting the selection an earlier step left behind.
        Form->Memo1->SetSel(Form->Memo1->GetTextLen(), -1);
        Form->Memo1->ReplaceSel(text, true);
    }
    // Only message boxes with the error icon, so unsaved-changes prompts, replace questions and
    // undecodable-byte notices do not count as failures.
    std::vector<TScriptedDialogs::TCall> ErrorBoxes() const
    {
        std::vector<TScriptedDialogs::TCall> errors;
        // The mask keeps only the icon part of the flags, so an error box matches whatever buttons
        // it shows.
        for (const auto &call : Dialogs.CallsOf("MessageBox"))
            if ((call.Flags & 0xF0) == MB_ICONERROR)
                errors.push_back(call);
        return errors;
    }
};

// A fresh window holds an unnamed, unmodified document, and its caption is the untitled name
// followed by the program name.
TEST_F(DocumentTest, StartsUntitled)
{
    EXPECT_EQ(Form->FileName(), QStringLiteral("未命名"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("未命名 - Scrivane"));
    EXPECT_FALSE(Form->Memo1->Modified());
}

TEST_F(DocumentTest, UnmodifiedDocumentIsReplacedWithoutAsking)
{
    Choose(Form->FileNew);
    // An unmodified document gets no prompt at all, so not a single dialog is scripted or
    // recorded.
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(DocumentTest, PromptNamesTheDocumentAndCancelKeepsEverything)
{
    Type("draft");
    // Cancel on the prompt must stop New completely, which leaves both the text and the modified
    // flag as they were.
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    Choose(Form->FileNew);
    ASSERT_EQ(Dialogs.Calls.size(), 1u);
    const auto &prompt = Dialogs.Calls[0];
    EXPECT_EQ(prompt.Text, Prompt.arg("未命名"));
    EXPECT_EQ(prompt.Caption, QStringLiteral("Scrivane"));
    EXPECT_EQ(prompt.Flags, unsigned(MB_YESNOCANCEL | MB_ICONINFORMATION));
    // The prompt is owned by the window, unlike the replace question further down, whose owner is
    // null.
    EXPECT_EQ(prompt.Owner, Form.get());
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("draft"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

TEST_F(DocumentTest, NoAnswerDropsTheChanges)
{
    Type("draft");
    // No throws the edits away: New then clears the text and resets the modified flag.
    Dialogs.MessageBoxAnswers = {IDNO};
    Choose(Form->FileNew);
    EXPECT_EQ(Form->Memo1->Text(), QString());
    EXPECT_FALSE(Form->Memo1->Modified());
}

TEST_F(DocumentTest, YesOnUntitledGoesThroughSaveAsAndCancellingItLetsNewGoOn)
{
    Type("draft");
    Dialogs.MessageBoxAnswers = {IDYES};
    // An empty answer to the Save dialog cancels Save As. New still goes on afterwards, so the
    // draft is lost and the text ends up empty.
    Dialogs.SaveAnswers = {QString()};
    Choose(Form->FileNew);
    ASSERT_EQ(Dialogs.CallsOf("Save").size(), 1u);
    // An untitled document's dialog starts in the home folder.
    EXPECT_EQ(Dialogs.CallsOf("Save")[0].Text, QDir::home().filePath(QStringLiteral("*.txt")));
    EXPECT_EQ(Dialogs.CallsOf("Save")[0].Extra, QStringLiteral("文本文档(*.txt)|*.txt|所有文件(*.*)|*.*"));
    EXPECT_EQ(Form->Memo1->Text(), QString());
}

TEST_F(DocumentTest, YesSavesANamedDocumentBeforeOpeningAnother)
{
    // Two real files are used so the test can check that the first is saved with the typed text
    // before the second replaces it in the control.
    const QString first = PathOf("first.txt"), second = PathOf("second.txt");
    WriteBytes(first, "one");
    WriteBytes(second, "two");
    Form->OpenFile(first);
    Type(" more");
    Dialogs.MessageBoxAnswers = {IDYES};
    Dialogs.OpenAnswers = {second};
    Choose(Form->FileOpen);
    // For a named document, the prompt shows the full path rather than only the file name.
    EXPECT_EQ(Dialogs.Calls[0].Text, Prompt.arg(first));
    EXPECT_EQ(ReadBytes(first), QByteArray("one more"));
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("two"));
    EXPECT_EQ(Form->FileName(), second);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("second.txt - Scrivane"));
}

TEST_F(DocumentTest, AFailedSaveInThePromptStopsTheCommand)
{
    WriteBytes(PathOf("plain"), "x");
    const QString path = PathOf("doc.txt");
    WriteBytes(path, "old");
    Form->OpenFile(path);
    // The new name runs through a regular file as if it were a folder, so the save that Yes
    // triggers has to fail.
    Form->SetFileName(PathOf("plain/doc.txt")); // a folder that is a regular file
    Type("new");
    Dialogs.MessageBoxAnswers = {IDYES};
    Choose(Form->FileNew);
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    // Only the start of the message is fixed. The rest is the system's reason, which depends on
    // the platform.
    EXPECT_TRUE(ErrorBoxes()[0].Text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(PathOf("plain/doc.txt"))));
    // The loaded "old" plus the typed "new" is still there: the failed save stops New before it
    // clears anything.
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("oldnew"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

TEST_F(DocumentTest, OpenNormalisesLineBreaksAndSaveWritesCrLf)
{
    const QString path = PathOf("lf.txt");
    // The file mixes CR LF, CR and LF. The control shows each of them as CR LF, and because the
    // file is mixed, Save writes CR LF throughout.
    WriteBytes(path, "a\r\nb\rc\n");
    Dialogs.OpenAnswers = {path};
    Choose(Form->FileOpen);
    // An untitled document has no folder of its own, so the Open dialog starts in the home folder
    // with the text-file pattern.
    EXPECT_EQ(Dialogs.CallsOf("Open")[0].Text, QDir::home().filePath(QStringLiteral("*.txt")));
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_FALSE(Form->Memo1->Modified());
    EXPECT_FALSE(Form->Memo1->ReadOnly());
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(path), QByteArray("a\r\nb\r\nc\r\n"));
}

TEST_F(DocumentTest, DialogsStartInTheDocumentsFolderAndSaveAsOffersItsName)
{
    const QString path = PathOf("notes.txt");
    WriteBytes(path, "x");
    Form->OpenFile(path);
    // Both answers are empty, so both dialogs are cancelled; only the starting paths they were
    // offered are checked.
    Dialogs.OpenAnswers = {QString()};
    Dialogs.SaveAnswers = {QString()};
    Choose(Form->FileOpen);
    Choose(Form->FileSaveAs);
    // After a file is opened, the Open dialog starts in that file's folder, and Save As offers the
    // file's full path.
    EXPECT_EQ(Dialogs.CallsOf("Open")[0].Text, PathOf("*.txt"));
    EXPECT_EQ(Dialogs.CallsOf("Save")[0].Text, path);
}

TEST_F(DocumentTest, CaptionCutsTheNameOnlyAtSlashes)
{
    // The name holds a colon, a backslash and angle brackets. None of them cuts the caption, so
    // the whole name appears in it.
    const QString path = PathOf("x:y\\z <i>.txt");
    WriteBytes(path, "x");
    Form->OpenFile(path);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("x:y\\z <i>.txt - Scrivane"));
}

TEST_F(DocumentTest, SaveKeepsTheEncodingOfTheLoadedFile)
{
    struct Case {
        QByteArray file;
        QByteArray saved;
    } cases[] = {
        {QByteArray("\xFF\xFE" "a\0", 4), QByteArray("\xFF\xFE" "a\0b\0", 6)},
        {QByteArray("\xFE\xFF\0a", 4), QByteArray("\xFE\xFF\0a\0b", 6)},
        {QByteArray("\xEF\xBB\xBF" "a"), QByteArray("\xEF\xBB\xBF" "ab")},
        {QByteArray("a"), QByteArray("ab")},
    };
    // The cases are a UTF-16 LE signature, a UTF-16 BE signature, a UTF-8 signature, and no
    // signature. Each file is reopened, "b" is appended, and it must come back with the same
    // signature and code units.
    for (const Case &c : cases) {
        const QString path = PathOf("enc.txt");
        WriteBytes(path, c.file);
        Form->OpenFile(path);
        Type("b");
        Choose(Form->FileSave);
        EXPECT_EQ(ReadBytes(path), c.saved) << c.file.toHex().toStdString();
    }
}

TEST_F(DocumentTest, NewKeepsTheDocumentEncodingForTheNextSave)
{
    const QString utf8 = PathOf("utf8.txt");
    WriteBytes(utf8, "\xEF\xBB\xBFx");
    Form->OpenFile(utf8);
    Choose(Form->FileNew);
    Dialogs.SaveAnswers = {PathOf("empty.txt")};
    Choose(Form->FileSave);
    // New keeps the UTF-8-with-signature encoding, so an empty new document saves as the signature
    // alone.
    EXPECT_EQ(ReadBytes(PathOf("empty.txt")), QByteArray("\xEF\xBB\xBF"));
}

TEST_F(DocumentTest, UntitledEmptyDocumentSavesAsAnEmptyFile)
{
    Dialogs.SaveAnswers = {PathOf("new.txt")};
    Choose(Form->FileSave);
    // The default encoding of a fresh document writes no signature, so an empty text gives a
    // zero-byte file.
    EXPECT_EQ(ReadBytes(PathOf("new.txt")), QByteArray());
    EXPECT_EQ(Form->FileName(), PathOf("new.txt"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("new.txt - Scrivane"));
}

TEST_F(DocumentTest, SaveAsOntoAnExistingFileAsksAndOnlyYesWrites)
{
    const QString path = PathOf("exists.txt");
    WriteBytes(path, "keep");
    Type("text");
    // Neither No nor Cancel on the replace question writes the file or renames the document.
    for (int answer : {IDNO, IDCANCEL}) {
        Dialogs.SaveAnswers = {path};
        Dialogs.MessageBoxAnswers = {answer};
        Choose(Form->FileSaveAs);
        EXPECT_EQ(ReadBytes(path), QByteArray("keep"));
        EXPECT_EQ(Form->FileName(), QStringLiteral("未命名"));
    }
    // The last box recorded is the replace question from the Cancel round. Its text, owner and
    // buttons are checked here.
    const auto prompt = Dialogs.CallsOf("MessageBox").back();
    EXPECT_EQ(prompt.Text, QStringLiteral("%1 已存在。\r\n要替换它吗？").arg(path));
    EXPECT_EQ(prompt.Owner, nullptr);
    EXPECT_EQ(prompt.Flags, unsigned(MB_YESNOCANCEL | MB_ICONINFORMATION));

    Dialogs.SaveAnswers = {path};
    Dialogs.MessageBoxAnswers = {IDYES};
    Choose(Form->FileSaveAs);
    EXPECT_EQ(ReadBytes(path), QByteArray("text"));
    EXPECT_FALSE(Form->Memo1->Modified());
}

TEST_F(DocumentTest, OpenErrorsKeepTheDocument)
{
    QDir(Folder.path()).mkdir("folder");
    WriteBytes(PathOf("plain"), "x");
    Type("mine");
    // Three ways to fail: a missing file, a folder, and a path that runs through a regular file.
    for (const QString &path : {PathOf("absent.txt"), PathOf("folder"), PathOf("plain/a.txt")}) {
        // Calls are cleared on each round, so ErrorBoxes only sees this round's box.
        Dialogs.Reset();
        // The typed text is still modified after each failure, so every round is asked about
        // unsaved changes again, and No lets the open go ahead.
        Dialogs.MessageBoxAnswers = {IDNO};
        Dialogs.OpenAnswers = {path};
        Choose(Form->FileOpen);
        ASSERT_EQ(ErrorBoxes().size(), 1u) << path.toStdString();
        EXPECT_TRUE(ErrorBoxes()[0].Text.startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(path)))
            << ErrorBoxes()[0].Text.toStdString();
        EXPECT_EQ(ErrorBoxes()[0].Caption, QStringLiteral("Scrivane"));
        EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("mine"));
        EXPECT_TRUE(Form->Memo1->Modified());
        EXPECT_EQ(Form->FileName(), QStringLiteral("未命名"));
    }
}

TEST_F(DocumentTest, SaveErrorsKeepNameCaptionAndModifiedFlag)
{
    WriteBytes(PathOf("plain"), "x");
    QDir(Folder.path()).mkdir("folder");
    Type("text");
    const QStringList entries = QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &path : {PathOf("missing/a.txt"), PathOf("plain/a.txt"), PathOf("folder")}) {
        Dialogs.Reset();
        Dialogs.SaveAnswers = {path};
        // Only the existing folder triggers the replace question. Yes lets Save As go on to the
        // write, which then fails.
        if (QFileInfo::exists(path))
            Dialogs.MessageBoxAnswers = {IDYES};
        Choose(Form->FileSaveAs);
        ASSERT_EQ(ErrorBoxes().size(), 1u) << path.toStdString();
        EXPECT_TRUE(ErrorBoxes()[0].Text.startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)));
        EXPECT_EQ(Form->FileName(), QStringLiteral("未命名"));
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("未命名 - Scrivane"));
        EXPECT_TRUE(Form->Memo1->Modified());
        // No partial or temporary entry is left in the test folder after a failed save.
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
        EXPECT_TRUE(QDir(PathOf("folder")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        EXPECT_EQ(ReadBytes(PathOf("plain")), QByteArray("x"));
    }
}

TEST_F(DocumentTest, SaveFailingPartWayLeavesTheOldFileIntact)
{
    // Both ways of writing: UTF-8 straight from the control's buffer, and
    // encoded text.
    const QByteArray oldFiles[] = {QByteArray("old content"), QByteArray("\xFF\xFE" "o\0l\0d\0", 8)};
    const QString path = PathOf("big.txt");
    // The first old file is plain UTF-8 and is written straight from the control's buffer. The
    // second is UTF-16 LE and is encoded, so both write paths are covered.
    for (const QByteArray &old : oldFiles) {
        Dialogs.Reset();
        WriteBytes(path, old);
        Form->OpenFile(path);
        Form->Memo1->SetText(QString(100000, u'x'));
        {
            // The limit only lasts for this block, so the file reads and checks afterwards run
            // without it. The 100000 characters go well past 4096 bytes.
            const TFileSizeLimit limit(4096);
            Choose(Form->FileSave);
        }
        ASSERT_EQ(ErrorBoxes().size(), 1u);
        EXPECT_EQ(ErrorBoxes()[0].Text.toStdString(),
                  QStringLiteral("Cannot create file \"%1\". File too large").arg(path).toStdString());
        EXPECT_EQ(ErrorBoxes()[0].Caption, QStringLiteral("Scrivane"));
        EXPECT_EQ(ReadBytes(path), old);
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"big.txt"});
        EXPECT_TRUE(Form->Memo1->Modified());
        // A failed save keeps all 100000 characters in the control.
        EXPECT_EQ(Form->Memo1->GetTextLen(), 100000);
    }
}

TEST_F(DocumentTest, UndecodableBytesAreKeptWithANotice)
{
    const QString path = PathOf("bad.txt");
    WriteBytes(path, "\xEF\xBB\xBF" "ok\xFFok");
    Form->OpenFile(path);
    // The byte that cannot be decoded stays in the text as a kept byte instead of being dropped or
    // replaced.
    EXPECT_EQ(Form->Memo1->Text(), WithEscapes(QStringLiteral("ok{FF}ok")));
    EXPECT_FALSE(Form->Memo1->Modified());
    const auto notices = Dialogs.CallsOf("MessageBox");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices[0].Text.contains(path));
    // The notice is a warning with only OK. It asks nothing and writes nothing.
    EXPECT_EQ(notices[0].Flags, unsigned(MB_OK | MB_ICONWARNING));
    // Nothing is written unless the user saves.
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF" "ok\xFFok"));
}

TEST_F(DocumentTest, DropOpensOnlyTheFirstFileAfterThePrompt)
{
    const QString a = PathOf("a.txt"), b = PathOf("b.txt");
    WriteBytes(a, "first");
    WriteBytes(b, "second");
    Type("draft");
    Dialogs.MessageBoxAnswers = {IDNO};
    // Three paths are dropped, and the third does not exist. Only the first is opened, so the
    // others cause no error.
    RunGuarded([&] { Form->WMDropFiles({a, b, PathOf("c.txt")}); });
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("first"));
    EXPECT_EQ(Form->FileName(), a);
    EXPECT_FALSE(Form->Memo1->Modified());
}

TEST_F(DocumentTest, DroppingAFolderShowsTheOpenError)
{
    QDir(Folder.path()).mkdir("folder");
    // A dropped folder shows the same open error as Open does, and the untitled document stays.
    RunGuarded([&] { Form->WMDropFiles({PathOf("folder")}); });
    ASSERT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_TRUE(ErrorBoxes()[0].Text.startsWith(QStringLiteral("Cannot open file \"%1\"").arg(PathOf("folder"))));
    EXPECT_EQ(Form->FileName(), QStringLiteral("未命名"));
}

TEST_F(DocumentTest, SaveOnANamedDocumentWritesWithoutAnyDialog)
{
    const QString path = PathOf("named.txt");
    WriteBytes(path, "v1");
    Form->OpenFile(path);
    Type("+");
    Choose(Form->FileSave);
    // A named document saves without any dialog, not even a Save dialog.
    EXPECT_TRUE(Dialogs.Calls.empty());
    EXPECT_EQ(ReadBytes(path), QByteArray("v1+"));
    EXPECT_FALSE(Form->Memo1->Modified());
}

TEST_F(DocumentTest, AFileIsSavedWithItsDominantLineBreaksAndAMixedOneWithCrLf)
{
    struct Case {
        const char *name;
        QByteArray file;
        QByteArray saved; // after typing "c", a line break and "d" at the end
    } cases[] = {
        {"LF", "a\nb\n", "a\nb\nc\nd"},
        {"CR LF", "a\r\nb\r\n", "a\r\nb\r\nc\r\nd"},
        {"mixed", "a\nb\r\n", "a\r\nb\r\nc\r\nd"},
        {"CR", "a\rb\r", "a\rb\rc\rd"},
        {"CR with a stray LF", "a\rb\rc\n", "a\rb\rc\rc\rd"},
        {"no break", "ab", "abc\r\nd"},
    };
    const QString path = PathOf("breaks.txt");
    // The dominant break wins and a tie falls to CR LF. For example, "a\rb\rc\n" has two CR
    // against one LF, so it saves with CR; the loaded lines a, b, c plus the typed "c" and "d"
    // give "a\rb\rc\rc\rd".
    for (const Case &c : cases) {
        WriteBytes(path, c.file);
        Form->OpenFile(path);
        // Whatever the file held, the control has no lone CR and no lone LF; every break shown is
        // CR LF.
        EXPECT_FALSE(Form->Memo1->Text().contains(QRegularExpression("\r(?!\n)|(?<!\r)\n"))) << c.name;
        Type("c\r\nd");
        Choose(Form->FileSave);
        EXPECT_EQ(ReadBytes(path), c.saved) << c.name;
    }
}

TEST_F(DocumentTest, SaveAsKeepsLfAndNewStartsWithCrLf)
{
    WriteBytes(PathOf("lf.txt"), "a\n");
    Form->OpenFile(PathOf("lf.txt"));
    Dialogs.SaveAnswers = {PathOf("copy.txt")};
    Choose(Form->FileSaveAs);
    EXPECT_EQ(ReadBytes(PathOf("copy.txt")), QByteArray("a\n"));

    Choose(Form->FileNew);
    Type("x\r\ny");
    Dialogs.SaveAnswers = {PathOf("new.txt")};
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(PathOf("new.txt")), QByteArray("x\r\ny"));
}

// A file of each convention opens with its lines, is saved unchanged byte
// for byte, and Save As converts it to each convention.
TEST_F(DocumentTest, LineBreaksRoundTripAndConvertThroughSaveAs)
{
    const struct {
        TLineBreaks lineBreaks;
        QByteArray file;
    } files[] = {
        {TLineBreaks::CrLf, "one\r\ntwo\r\n\r\nfour"},
        {TLineBreaks::Lf, "one\ntwo\n\nfour"},
        {TLineBreaks::Cr, "one\rtwo\r\rfour"},
    };
    const QString path = PathOf("breaks.txt"), copy = PathOf("copy.txt");
    // Each convention is opened, saved unchanged, and then saved through Save As in each of the
    // three conventions, nine conversions in all.
    for (const auto &from : files) {
        WriteBytes(path, from.file);
        Form->OpenFile(path);
        EXPECT_EQ(Form->Memo1->Lines.LineBreaks(), from.lineBreaks) << from.file.toStdString();
        // All three files show the same text, with CR LF between four lines, one of them empty.
        EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("one\r\ntwo\r\n\r\nfour"));
        ASSERT_EQ(Form->Memo1->Lines.Count(), 4);
        EXPECT_EQ(Form->Memo1->Lines[1], QStringLiteral("two"));
        Choose(Form->FileSave);
        EXPECT_EQ(ReadBytes(path), from.file);
        for (const auto &to : files) {
            // The copy is removed first so that Save As never meets an existing file, which would
            // ask the replace question.
            QFile::remove(copy);
            Dialogs.SaveAnswers = {copy};
            // The document's own encoding is kept; only the line breaks are changed.
            Dialogs.SaveFormatAnswers = {{Form->Memo1->Lines.Encoding(), to.lineBreaks}};
            Choose(Form->FileSaveAs);
            EXPECT_EQ(ReadBytes(copy), to.file) << from.file.toStdString();
        }
    }
    // With the copy removed each time, none of the conversions showed any message box.
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
}

// Bytes converted by the system's iconv.
QByteArray Iconv(const QByteArray &bytes, const char *from, const char *to)
{
    // Runs the system's iconv on the bytes and returns its output. A non-zero exit code fails the
    // test, but the output is still returned.
    QProcess iconv;
    iconv.start("iconv", {"-f", from, "-t", to});
    iconv.write(bytes);
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    EXPECT_EQ(iconv.exitCode(), 0) << from << " to " << to;
    return iconv.readAllStandardOutput();
}

// Text in a code page, made by the system's iconv.
QByteArray Iconv(const QString &text, const char *codeset)
{
    return Iconv(text.toUtf8(), "UTF-8", codeset);
}

TEST_F(DocumentTest, SaveAsConvertsToTheChosenEncodingAndLineBreaks)
{
    // The Chinese language makes GB18030 the legacy code page that the file is detected in, and
    // puts the status text in Chinese.
    TScopedLanguage language("zh_CN");
    const QString path = PathOf("gb.txt");
    const QByteArray file = Iconv(QStringLiteral("简体中文\r\n第二行 ¥\r\n"), "GB18030");
    WriteBytes(path, file);
    Form->OpenFile(path);
    Dialogs.SaveAnswers = {PathOf("utf8.txt")};
    const TSaveFormat utf8Lf{TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf};
    Dialogs.SaveFormatAnswers = {utf8Lf};
    Choose(Form->FileSaveAs);
    // The dialog starts from the document's own format.
    ASSERT_EQ(Dialogs.OfferedSaveFormats.size(), 1u);
    // The format dialog is offered the detected encoding and the file's CR LF.
    EXPECT_EQ(Dialogs.OfferedSaveFormats[0], (TSaveFormat{TEncoding::AnsiOf("GB18030"), TLineBreaks::CrLf}));
    // The expected copy is the same text converted by iconv with every CR LF turned into LF. The
    // original file stays untouched.
    EXPECT_EQ(ReadBytes(PathOf("utf8.txt")), Iconv(file, "GB18030", "UTF-8").replace("\r\n", "\n"));
    EXPECT_EQ(ReadBytes(path), file);
    EXPECT_EQ(Form->FileName(), PathOf("utf8.txt"));
    EXPECT_EQ(Form->StatusBar1->Panels()[0].Text, QStringLiteral("UTF-8 | Unix 换行 (LF)"));
}

TEST_F(DocumentTest, OpenInAChosenEncodingRereadsTheFileInIt)
{
    TScopedLanguage language("zh_CN");
    const QString path = PathOf("big5.txt");
    const QByteArray file = Iconv(QStringLiteral("繁體中文\r\n"), "BIG5");
    WriteBytes(path, file);
    Form->OpenFile(path);
    // Under this language the BIG5 bytes are not read as BIG5, so the reread below has something
    // to change.
    ASSERT_NE(Form->Memo1->Text(), QStringLiteral("繁體中文\r\n"));
    Dialogs.OpenAnswers = {path};
    // The encoding chosen in the Open dialog replaces detection for this open.
    Dialogs.OpenEncodingAnswers = {TEncoding::AnsiOf("BIG5-HKSCS")};
    Choose(Form->FileOpen);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("繁體中文\r\n"));
    EXPECT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf("BIG5-HKSCS"));
    EXPECT_EQ(Form->StatusBar1->Panels()[0].Text, QStringLiteral("BIG5-HKSCS | Windows 换行 (CR LF)"));
    Choose(Form->FileSave);
    // Saving in the chosen encoding writes back exactly the bytes that were read.
    EXPECT_EQ(ReadBytes(path), file);
}

TEST_F(DocumentTest, SaveAsInAnEncodingThatCannotHoldTheTextAsksAndCancelKeepsTheDocumentsFormat)
{
    // A new document's encoding cannot hold these characters when saved as CP1252, so Save As
    // asks.
    Type(QStringLiteral("中文"));
    const TSaveFormat own{Form->Memo1->Lines.Encoding(), Form->Memo1->Lines.LineBreaks()};
    Dialogs.SaveAnswers = {PathOf("western.txt")};
    Dialogs.SaveFormatAnswers = {{TEncoding::AnsiOf("CP1252"), TLineBreaks::Lf}};
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    Choose(Form->FileSaveAs);
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    // The question names the chosen encoding. Cancel writes no file and leaves the document's
    // encoding and breaks as recorded before.
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox")[0].Text.contains(QStringLiteral("CP1252")));
    EXPECT_FALSE(QFileInfo::exists(PathOf("western.txt")));
    EXPECT_EQ((TSaveFormat{Form->Memo1->Lines.Encoding(), Form->Memo1->Lines.LineBreaks()}), own);
    EXPECT_TRUE(Form->Memo1->Modified());
}

// Bytes kept from an undecodable original: which saves ask before writing
// them as U+FFFD, and what each writes. A file read in the encoding given
// (none: by its signature) is saved in the format given (none: Save).
TEST_F(DocumentTest, KeptBytesAreWrittenBackInTheirOwnEncodingAndAskedAboutInAnyOther)
{
    const TEncoding utf8 = TEncoding::AnsiOf("UTF-8");
    struct Case {
        const char *name;
        QByteArray file;
        std::optional<TEncoding> openedIn;
        std::optional<TSaveFormat> savedAs;
        bool asks;
        QByteArray written;
    } cases[] = {
        {"UTF-8, Save", Bytes({0xEF, 0xBB, 0xBF, 'o', 0xFF, 'k'}), {}, {}, false,
         Bytes({0xEF, 0xBB, 0xBF, 'o', 0xFF, 'k'})},
        {"UTF-8 without its signature", Bytes({0xEF, 0xBB, 0xBF, 'o', 0xFF, 'k'}), {}, TSaveFormat{utf8, {}}, false,
         Bytes({'o', 0xFF, 'k'})},
        {"GB18030, Save", Bytes({'a', 0xFF, 0xD6, 0xD0}), TEncoding::AnsiOf("GB18030"), {}, false,
         Bytes({'a', 0xFF, 0xD6, 0xD0})},
        {"GB18030 as UTF-8", Bytes({'a', 0xFF, 0xD6, 0xD0}), TEncoding::AnsiOf("GB18030"), TSaveFormat{utf8, {}},
         true, QByteArray("a\xEF\xBF\xBD\xE4\xB8\xAD")},
        {"UTF-8 as UTF-16 LE", Bytes({0xEF, 0xBB, 0xBF, 'o', 0xFF, 'k'}), {},
         TSaveFormat{{TEncoding::UTF16LE, {}}, {}}, true, Bytes({0xFF, 0xFE, 'o', 0, 0xFD, 0xFF, 'k', 0})},
        {"UTF-8 as GB18030", Bytes({0xEF, 0xBB, 0xBF, 'o', 0xFF, 'k'}), {},
         TSaveFormat{TEncoding::AnsiOf("GB18030"), {}}, true, Bytes({'o', 0x84, 0x31, 0xA4, 0x37, 'k'})},
        // A lone surrogate's two bytes are two kept bytes.
        {"UTF-16 LE as UTF-8", Bytes({0xFF, 0xFE, 'a', 0, 0x00, 0xD8, 'b', 0}), {}, TSaveFormat{utf8, {}}, true,
         QByteArray("a\xEF\xBF\xBD\xEF\xBF\xBD" "b")},
        {"UTF-16 LE as BE", Bytes({0xFF, 0xFE, 'a', 0, 0x00, 0xD8}), {},
         TSaveFormat{{TEncoding::UTF16BE, {}}, {}}, true, Bytes({0xFE, 0xFF, 0, 'a', 0xFF, 0xFD, 0xFF, 0xFD})},
    };
    const QString path = PathOf("kept.txt"), copy = PathOf("copy.txt");
    // The question comes only when the target differs from the encoding the bytes came from. For
    // UTF-16 LE, a lone surrogate's two bytes become two replacement characters.
    for (const Case &c : cases) {
        WriteBytes(path, c.file);
        QFile::remove(copy);
        // An empty encoding lets the file's signature and detection decide.
        Form->OpenFile(path, c.openedIn);
        // Reset drops the undecodable-byte notice from the open, so only the save's questions are
        // counted.
        Dialogs.Reset();
        // OK answers the kept-bytes question whenever it is asked. Cases that expect no question
        // leave it unused.
        Dialogs.MessageBoxAnswers = {IDOK};
        if (c.savedAs) {
            Dialogs.SaveAnswers = {copy};
            Dialogs.SaveFormatAnswers = {*c.savedAs};
        }
        Choose(c.savedAs ? Form->FileSaveAs : Form->FileSave);
        const auto questions = Dialogs.CallsOf("MessageBox");
        ASSERT_EQ(questions.size(), c.asks ? 1u : 0u) << c.name;
        EXPECT_EQ(ReadBytes(c.savedAs ? copy : path), c.written) << c.name;
        if (c.asks)
            EXPECT_EQ(questions[0].Flags, unsigned(MB_OKCANCEL | MB_ICONWARNING)) << c.name;
    }
}

TEST_F(DocumentTest, CancellingTheKeptBytesQuestionWritesNothingAndOkIsNotAskedAgain)
{
    // The English language lets the test compare the kept-bytes question word for word.
    TScopedLanguage language("en_US");
    const QString path = PathOf("gb.txt"), copy = PathOf("utf8.txt");
    const QByteArray file = Bytes({'a', 0xFF, 0xD6, 0xD0, '\r', '\n'});
    WriteBytes(path, file);
    Form->OpenFile(path, TEncoding::AnsiOf("GB18030"));
    Type("b");
    const QString text = Form->Memo1->Text();
    // The status text is recorded so the test can show that a cancelled Save As leaves the format
    // shown in the status bar unchanged.
    const QString status = Form->StatusBar1->Panels()[0].Text;
    Dialogs.Reset();
    Dialogs.SaveAnswers = {copy};
    Dialogs.SaveFormatAnswers = {{TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf}};
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    Choose(Form->FileSaveAs);
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_EQ(Dialogs.CallsOf("MessageBox")[0].Text,
              QStringLiteral("The text holds bytes that cannot be read as GB18030; UTF-8 cannot hold them.\r\n"
                             "Do you want to save them as \uFFFD instead?"));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(Form->FileName(), path);
    EXPECT_EQ(Form->Memo1->Text(), text);
    EXPECT_TRUE(Form->Memo1->Modified());
    EXPECT_EQ(Form->StatusBar1->Panels()[0].Text, status);
    // Cancel writes no copy and keeps the name, the text, the modified flag and the original file.
    EXPECT_EQ(ReadBytes(path), file);

    Dialogs.Reset();
    Dialogs.SaveAnswers = {copy};
    Dialogs.SaveFormatAnswers = {{TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf}};
    Dialogs.MessageBoxAnswers = {IDOK};
    Choose(Form->FileSaveAs);
    // After OK, the kept byte becomes the replacement character, CR LF becomes LF, and the typed
    // "b" comes last.
    EXPECT_EQ(ReadBytes(copy), QByteArray("a\xEF\xBF\xBD\xE4\xB8\xAD\nb"));
    EXPECT_FALSE(Form->Memo1->Modified());
    // The bytes were given up: the next save writes them so without asking.
    Dialogs.Reset();
    Type("c");
    Choose(Form->FileSave);
    // Once the kept bytes were written as replacements, the next Save asks nothing and writes no
    // dialog at all.
    EXPECT_TRUE(Dialogs.Calls.empty());
    EXPECT_EQ(ReadBytes(copy), QByteArray("a\xEF\xBF\xBD\xE4\xB8\xAD\nbc"));
}

TEST_F(DocumentTest, BothQuestionsAskInTurnAndCancelOnTheSecondKeepsTheDocumentsEncoding)
{
    TScopedLanguage language("zh_CN");
    const QString path = PathOf("western.txt");
    const QByteArray file = Bytes({'c', 'a', 'f', 0xE9, 0x81});
    WriteBytes(path, file);
    // The file is read as CP1252 and holds a byte that CP1252 cannot read, and the typed
    // characters do not fit CP1252 either.
    Form->OpenFile(path, TEncoding::AnsiOf("CP1252"));
    Type(QStringLiteral("中文"));
    Dialogs.Reset();
    // OK answers the first question, which switches to UTF-8. Cancel answers the second, about the
    // kept bytes, and that stops the whole save.
    Dialogs.MessageBoxAnswers = {IDOK, IDCANCEL};
    Choose(Form->FileSave);
    const auto questions = Dialogs.CallsOf("MessageBox");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].Text, QStringLiteral("文本中有 CP1252 编码无法保存的字符。\r\n要改用 UTF-8 编码保存吗？"));
    EXPECT_TRUE(questions[1].Text.startsWith(QStringLiteral("文本中有无法按 CP1252 编码读取的字节，")))
        << questions[1].Text.toStdString();
    EXPECT_TRUE(questions[1].Text.endsWith(QStringLiteral("要改用替代符号 \uFFFD 保存它们吗？")));
    EXPECT_EQ(questions[1].Flags, questions[0].Flags);
    EXPECT_EQ(ReadBytes(path), file);
    // Cancelling the second question also undoes the switch agreed to in the first: the encoding
    // stays CP1252.
    EXPECT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf("CP1252"));
    EXPECT_TRUE(Form->Memo1->Modified());
}

// CP1252 has no U+FFFD: the kept bytes are characters it cannot hold, and
// UTF-8, the encoding they came from, then takes them as they were.
TEST_F(DocumentTest, AnEncodingWithoutTheReplacementCharacterAsksOnlyForUtf8Instead)
{
    const QString path = PathOf("bad.txt"), copy = PathOf("western.txt");
    WriteBytes(path, Bytes({0xEF, 0xBB, 0xBF, 'o', 0xFF, 'k'}));
    Form->OpenFile(path);
    Dialogs.Reset();
    Dialogs.SaveAnswers = {copy};
    Dialogs.SaveFormatAnswers = {{TEncoding::AnsiOf("CP1252"), TLineBreaks::CrLf}};
    Dialogs.MessageBoxAnswers = {IDOK};
    Choose(Form->FileSaveAs);
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox")[0].Text.contains(QStringLiteral("UTF-8")));
    // With OK the document takes a UTF-8 encoding, so no kept-bytes question follows.
    EXPECT_TRUE(IsUtf8Encoding(Form->Memo1->Lines.Encoding()));
    // In UTF-8 the kept byte is written back raw, between the characters around it.
    EXPECT_EQ(ReadBytes(copy).right(3), Bytes({'o', 0xFF, 'k'}));
}

// A plain test without a window. Each case is checked in English and then in Chinese; the inner
// block restores the language before the Chinese check.
TEST(DocumentFormatText, NamesEncodingAndLineBreaksInTheInterfaceLanguage)
{
    struct Case {
        TEncoding encoding;
        TLineBreaks lineBreaks;
        QString english;
        QString chinese;
    } cases[] = {
        {TEncoding::AnsiOf("GB18030"), TLineBreaks::CrLf, QStringLiteral("GB18030 | Windows (CR LF)"),
         QStringLiteral("GB18030 | Windows 换行 (CR LF)")},
        {TEncoding::AnsiOf("UTF-8"), TLineBreaks::Lf, QStringLiteral("UTF-8 | Unix (LF)"),
         QStringLiteral("UTF-8 | Unix 换行 (LF)")},
        {{TEncoding::UTF8, {}}, TLineBreaks::CrLf, QStringLiteral("UTF-8 with signature | Windows (CR LF)"),
         QStringLiteral("UTF-8（带签名） | Windows 换行 (CR LF)")},
        {{TEncoding::UTF16BE, {}}, TLineBreaks::Lf, QStringLiteral("UTF-16 BE with signature | Unix (LF)"),
         QStringLiteral("UTF-16 BE（带签名） | Unix 换行 (LF)")},
        {Utf16WithoutSignature(false), TLineBreaks::CrLf, QStringLiteral("UTF-16 LE | Windows (CR LF)"),
         QStringLiteral("UTF-16 LE | Windows 换行 (CR LF)")},
        {TEncoding::AnsiOf("CP1252"), TLineBreaks::Cr, QStringLiteral("CP1252 | Classic Mac (CR)"),
         QStringLiteral("CP1252 | 经典 Mac 换行 (CR)")},
    };
    // The inner scope ends the English language before the Chinese one starts, so the two never
    // overlap.
    for (const Case &c : cases) {
        {
            TScopedLanguage language("en_US");
            EXPECT_EQ(DocumentFormatText(c.encoding, c.lineBreaks), c.english);
        }
        TScopedLanguage language("zh_CN");
        EXPECT_EQ(DocumentFormatText(c.encoding, c.lineBreaks), c.chinese);
    }
}

TEST_F(DocumentTest, FirstStatusPanelFollowsOpenAndNew)
{
    TScopedLanguage language("zh_CN");
    const QString path = PathOf("unix.txt");
    WriteBytes(path, Iconv(QStringLiteral("汉字\n第二行\n"), "GB18030"));
    Form->OpenFile(path);
    EXPECT_EQ(Form->StatusBar1->Panels()[0].Text, QStringLiteral("GB18030 | Unix 换行 (LF)"));
    Choose(Form->FileNew);
    // New keeps the encoding for its next save but writes CR LF.
    EXPECT_EQ(Form->StatusBar1->Panels()[0].Text, QStringLiteral("GB18030 | Windows 换行 (CR LF)"));
}

TEST_F(DocumentTest, TextTheEncodingCannotHoldIsSavedAsUtf8OnlyWhenTheUserAgrees)
{
    // Every legacy-code-page test assumes the process's own code set is UTF-8 and skips otherwise.
    if (!IsUtf8Encoding(TEncoding::AnsiOf(AnsiCodeset())))
        GTEST_SKIP() << "the locale's code page is " << AnsiCodeset().toStdString();
    TScopedLanguage language("en_US");
    const QString path = PathOf("western.txt");
    const QByteArray file = Iconv(QStringLiteral("café\n"), "CP1252");
    WriteBytes(path, file);
    Form->OpenFile(path);
    ASSERT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf("CP1252"));
    Form->Memo1->SetSelStart(Form->Memo1->GetTextLen());
    Form->Memo1->SetSelText(QStringLiteral("中文"));

    // Cancel: nothing is written, the document keeps its changes and its
    // encoding, and a close that asked for the save stops.
    Dialogs.MessageBoxAnswers = {IDCANCEL};
    // Cancel must keep the file, the changes and CP1252. The question names both the old encoding
    // and UTF-8.
    Choose(Form->FileSave);
    ASSERT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    const auto question = Dialogs.CallsOf("MessageBox")[0];
    EXPECT_TRUE(question.Text.contains(QStringLiteral("CP1252"))) << question.Text.toStdString();
    EXPECT_TRUE(question.Text.contains(QStringLiteral("UTF-8"))) << question.Text.toStdString();
    EXPECT_EQ(question.Flags, unsigned(MB_OKCANCEL | MB_ICONWARNING));
    EXPECT_EQ(ReadBytes(path), file);
    EXPECT_TRUE(Form->Memo1->Modified());
    EXPECT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf("CP1252"));

    // OK, the default: saved as UTF-8, the locale's own, without a signature.
    Dialogs.Reset();
    Dialogs.MessageBoxAnswers = {IDOK};
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(path), QStringLiteral("café\n中文").toUtf8());
    EXPECT_FALSE(Form->Memo1->Modified());
    // OK switches the document to the locale's own encoding without a signature, so the file holds
    // the text in UTF-8.
    EXPECT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf(AnsiCodeset()));
}

TEST_F(DocumentTest, AFileThatIsNotUtf8IsReadInTheLegacyCodePageOfTheUsersLanguage)
{
    if (!IsUtf8Encoding(TEncoding::AnsiOf(AnsiCodeset())))
        GTEST_SKIP() << "the locale's code page is " << AnsiCodeset().toStdString();
    struct Case {
        const char *language;
        const char *madeAs;
        QString text;
        QString codeset;
    } cases[] = {
        {"zh_CN", "GB18030", QStringLiteral("简体中文\r\n第二行 ¥\r\n"), "GB18030"},
        {"zh_CN", "GBK", QStringLiteral("汉字"), "GB18030"},
        {"zh_TW", "BIG5", QStringLiteral("繁體中文"), "BIG5-HKSCS"},
        {"zh_TW", "BIG5-HKSCS", QStringLiteral("佢哋嘅"), "BIG5-HKSCS"},
        {"en_US", "CP1252", QStringLiteral("café € naïve"), "CP1252"},
        {"ru", "CP1251", QStringLiteral("Привет"), "CP1251"},
    };
    const QString path = PathOf("legacy.txt");
    // Each file is made by iconv in its own code page. GBK text is read as GB18030 and BIG5 as
    // BIG5-HKSCS, with no notice, and a save writes the same bytes back.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.madeAs);
        TScopedLanguage language(c.language);
        const QByteArray file = Iconv(c.text, c.madeAs);
        WriteBytes(path, file);
        Dialogs.Reset();
        Form->OpenFile(path);
        EXPECT_EQ(Form->Memo1->Text(), c.text);
        EXPECT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf(c.codeset));
        EXPECT_TRUE(Dialogs.Calls.empty());
        Choose(Form->FileSave);
        EXPECT_EQ(ReadBytes(path), file);
    }
}

TEST_F(DocumentTest, TheLegacyCodePageIsChosenWhenFewerOfTheFilesBytesAreUndecodableThere)
{
    if (!IsUtf8Encoding(TEncoding::AnsiOf(AnsiCodeset())))
        GTEST_SKIP() << "the locale's code page is " << AnsiCodeset().toStdString();
    TScopedLanguage language("zh_CN");
    const QString path = PathOf("neither.txt");
    // The lone 0x80 cannot be decoded either way, but read as UTF-8 the Chinese character's bytes
    // fail as well. GB18030 leaves fewer bytes undecodable, so it is chosen.
    WriteBytes(path, QByteArray("a\x80") + Iconv("中", "GB18030"));
    Form->OpenFile(path);
    EXPECT_EQ(Form->Memo1->Text(), WithEscapes(QStringLiteral("a{80}中")));
    EXPECT_EQ(Form->Memo1->Lines.Encoding(), TEncoding::AnsiOf("GB18030"));
    // The single notice is for the kept 0x80, and the following save writes that byte back
    // unchanged.
    EXPECT_EQ(Dialogs.CallsOf("MessageBox").size(), 1u);
    Choose(Form->FileSave);
    EXPECT_EQ(ReadBytes(path), QByteArray("a\x80") + Iconv("中", "GB18030"));
}

} // namespace
