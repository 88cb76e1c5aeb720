#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "document/FileWatch.h"
#include "document/RecentFiles.h"
#include "platform/widgets/Form.h"
#include "platform/edit/Memo.h"
#include "platform/widgets/Menu.h"
#include "platform/widgets/StatusBar.h"

class TFindDialog;
class TReplaceDialog;
class TRecovery;
class TFileWatcher;

// Full path of the settings file: "Scrivane.ini" in the user's configuration
// folder for an installed copy, else beside the executable when its folder
// can be written (SettingsFilePath). Set by FormCreate.
extern QString IniFileName;
// Whether the status bar is to be shown while word wrap is off.
extern bool StatusBarWanted;
// The find text last submitted from the Find dialog; Find Next repeats it.
extern QString LastFindText;

// The untitled document's name, and the program's name in captions.
extern const QString UntitledName;
extern const QString ProgramName;

// The main window. Its handlers are defined beside the subsystem that owns
// them: app/ (start-up, close, menus, view options), config/, document/,
// search/, texttools/ and printing/.
class TScrivaneForm : public TForm {
    Q_OBJECT
public:
    explicit TScrivaneForm(QWidget *parent = nullptr);
    ~TScrivaneForm() override;

    // Components.
    TMemo *Memo1 = nullptr;
    TStatusBar *StatusBar1 = nullptr;
    TMainMenu *MainMenu1 = nullptr;
    TFindDialog *FindDialog1 = nullptr;
    TReplaceDialog *ReplaceDialog1 = nullptr;

    // Menu items, by their component names.
    TMenuItem *mni_File, *FileNew, *FileOpen, *FileSave, *FileSaveAs, *RecentFiles, *ClearFiles, *MenuItem6,
        *mni_PageSetup, *mni_Print, *MenuItem9, *mni_Exit;
    TMenuItem *mni_Edit, *mni_Undo, *MenuItem13, *mni_Cut, *mni_Copy, *mni_Paste, *mni_Delete, *MenuItem18,
        *mni_Find, *mni_FindNext, *mni_Replace, *mni_GoTo, *MenuItem23, *mni_SelectAll, *mni_DateTime;
    TMenuItem *mni_Format, *mni_WordWrap, *mni_Font;
    TMenuItem *mni_View, *mni_SetTopMoset, *mni_StatusBar;
    TMenuItem *Tools, *Options1, *N2, *Clear1, *NoBank, *NoSpace, *N5, *NoNumber, *NoLetter, *BatNoKeyWord,
        *Convert1, *upperCase, *Lowercase, *N7, *CombineOne, *ReLine, *N3, *UpperFirstLatter, *InsertNumber,
        *mni_InsertRightStr, *Comment, *N1, *HTMLTXT1, *XTHTML1, *N6, *ComplexText1, *SimpleText1, *N8,
        *ASCIIHEX1, *HEXASCII1, *Bat1, *BatCreateFile, *BatCreateFolder, *BatCreateRename, *Rnd1, *Total1, *N4;
    TMenuItem *mni_Help, *mni_ViewHelp, *MenuItem33, *mni_About;

    // Start-up, resize and close (app/).
    void FormCreate(TObject *Sender);
    void FormResize(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);

    // Menu captions (app/).
    void ApplyChineseCaptions();
    void ApplyEnglishCaptions();

    // Settings (config/).
    void LoadConfig(TObject *Sender);
    void SaveConfig(TObject *Sender);

    // View and format options (app/).
    void mni_WordWrapClick(TObject *Sender);
    void mni_StatusBarClick(TObject *Sender);
    void mni_SetTopMosetClick(TObject *Sender);
    void mni_FontClick(TObject *Sender);
    void ApplyStartupViewSwitches();

    // Documents (document/).
    QString FileName() const { return FFileName; }
    void SetFileName(const QString &fileName);
    // Shows the document's encoding and line breaks in the first status
    // panel; called wherever a command sets either.
    void ShowDocumentFormat();
    void CheckSaveChanges();
    // Without an encoding the file's own is detected, as for recent files
    // and dropped files.
    void OpenFile(const QString &fileName, const std::optional<TEncoding> &encoding = std::nullopt);
    void WMDropFiles(const QStringList &files);
    void FileNewClick(TObject *Sender);
    void FileOpenClick(TObject *Sender);
    void FileSaveClick(TObject *Sender);
    void FileSaveAsClick(TObject *Sender);
    // Recent files, an addition to the menu design (document/).
    void AddRecentFile(const QString &fileName);
    void OpenRecentFile(const QString &fileName);
    void ClearFilesClick(TObject *Sender);
    const TRecentFiles &RecentFileList() const { return FRecentFiles; }

    // Another program's change or removal of the document's file
    // (document/): looked at when the user comes back to the window
    // (activated) and when the file changes while the window is in front.
    void CheckFileChanged(bool activated);
    void ReloadFile();

    // Recovery records (document/): records left by an instance that is gone
    // are offered back, then the document's own is kept while it is modified.
    void StartRecovery();
    std::unique_ptr<TRecovery> Recovery;

    // Search and navigation (search/).
    void mni_FindClick(TObject *Sender);
    void mni_FindNextClick(TObject *Sender);
    void mni_ReplaceClick(TObject *Sender);
    void FindDialog1Find(TObject *Sender);
    void ReplaceDialog1Find(TObject *Sender);
    void ReplaceDialog1Replace(TObject *Sender);
    void mni_GoToClick(TObject *Sender);
    void act_SetCaretPosExecute(TObject *Sender);
    void Memo1KeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void Memo1KeyPress(TObject *Sender, char16_t &Key);
    void Memo1KeyUp(TObject *Sender, quint16 &Key, TShiftState Shift);
    void Memo1MouseUp(TObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    void mni_EditClick(TObject *Sender);
    void mni_UndoClick(TObject *Sender);
    void mni_CutClick(TObject *Sender);
    void mni_CopyClick(TObject *Sender);
    void mni_PasteClick(TObject *Sender);
    void mni_DeleteClick(TObject *Sender);
    void mni_SelectAllClick(TObject *Sender);

    // Text tools (texttools/).
    void NoBankClick(TObject *Sender);
    void NoSpaceClick(TObject *Sender);
    void NoNumberClick(TObject *Sender);
    void NoLetterClick(TObject *Sender);
    void upperCaseClick(TObject *Sender);
    void LowercaseClick(TObject *Sender);
    void CombineOneClick(TObject *Sender);
    void ReLineClick(TObject *Sender);
    void UpperFirstLatterClick(TObject *Sender);
    void InsertNumberClick(TObject *Sender);
    void mni_InsertRightStrClick(TObject *Sender);
    void Total1Click(TObject *Sender);
    void HTMLTXT1Click(TObject *Sender);

    // Printing and auxiliary commands (printing/).
    void mni_PrintClick(TObject *Sender);
    void PrintMemo(TMemo *Memo, const QString &Title);
    void mni_PageSetupClick(TObject *Sender);
    void mni_DateTimeClick(TObject *Sender);
    void mni_AboutClick(TObject *Sender);
    void mni_ViewHelpClick(TObject *Sender);
    void mni_ExitClick(TObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void CreateComponents();
    void CreateMenus();
    void GoToLine(TMemo *Memo);

    void UpdateRecentFilesMenu();
    void StartFileWatch();
    void WatchFile(const QString &fileName);
    void FileGone();

    QString FFileName;
    TRecentFiles FRecentFiles;
    // The submenu's entries before "清空文件...", separator included.
    std::vector<TMenuItem *> FRecentFileEntries;
    std::unique_ptr<TFileWatcher> FFileWatcher;
    TFileNotices FFileNotices;
};

// Wraps the document in a minimal HTML page in place and shows it.
void MemoToHtml(TMemo *Memo);
