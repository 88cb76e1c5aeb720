// The menu design: every item with its name, Chinese caption, shortcut,
// check behaviour, visibility and command, and the two caption sets.
#include <QMenuBar>

#include "app/Scrivane.h"

namespace {

using TCommand = TMenuItem::TCommand;

// A member pointer to one of the form's TMenuItem fields with its two captions. CreateMenus
// compares these pointers to find an item's caption, and the caption switchers dereference them on
// the form.
struct TCaptionPair {
    TMenuItem *TScrivaneForm::*Item;
    const char16_t *Chinese;
    const char16_t *English;
};

// The 29 items that change with the interface language, in menu order.
const TCaptionPair CaptionTable[] = {
    {&TScrivaneForm::mni_File, u"文件(&F)", u"&File"},
    {&TScrivaneForm::FileNew, u"新建(&N)", u"&New"},
    {&TScrivaneForm::FileOpen, u"打开(&O)...", u"&Open..."},
    {&TScrivaneForm::FileSave, u"保存(&S)", u"&Save"},
    {&TScrivaneForm::FileSaveAs, u"另存为(&A)...", u"Save &As..."},
    {&TScrivaneForm::mni_PageSetup, u"页面设置(&U)...", u"Page Set&up..."},
    {&TScrivaneForm::mni_Print, u"打印(&P)...", u"&Print..."},
    {&TScrivaneForm::mni_Exit, u"退出(&X)", u"E&xit"},
    {&TScrivaneForm::mni_Edit, u"编辑(&E)", u"&Edit"},
    {&TScrivaneForm::mni_Undo, u"撤消(&U)           Ctrl+Z", u"&Undo           Ctrl+Z"},
    {&TScrivaneForm::mni_Cut, u"剪切(&T)           Ctrl+X", u"Cu&t           Ctrl+X"},
    {&TScrivaneForm::mni_Copy, u"复制(&C)           Ctrl+C", u"&Copy           Ctrl+C"},
    {&TScrivaneForm::mni_Paste, u"粘贴(&P)           Ctrl+V", u"&Paste)           Ctrl+V"},
    {&TScrivaneForm::mni_Delete, u"删除(&L))          Del", u"&Delete          Del"},
    {&TScrivaneForm::mni_Find, u"查找(F)...        Ctrl+F", u"&Find...        Ctrl+F"},
    {&TScrivaneForm::mni_FindNext, u"查找下一个(&N)     F3", u"Find &Next     F3"},
    {&TScrivaneForm::mni_Replace, u"替换(&R)...        Ctrl+H", u"&Replace...        Ctrl+H"},
    {&TScrivaneForm::mni_GoTo, u"转到(&G)...        Ctrl+G", u"&Go To...        Ctrl+G"},
    {&TScrivaneForm::mni_SelectAll, u"全选(&A)           Ctrl+A", u"Select &All           Ctrl+A"},
    {&TScrivaneForm::mni_DateTime, u"时间/日期(&D)      F5", u"Time/&Date      F5"},
    {&TScrivaneForm::mni_Format, u"格式(&O)", u"F&ormat"},
    {&TScrivaneForm::mni_WordWrap, u"自动换行(&W)", u"&Word Wrap"},
    {&TScrivaneForm::mni_Font, u"字体(&F)...", u"&Font..."},
    {&TScrivaneForm::mni_View, u"查看(&V)", u"&View"},
    {&TScrivaneForm::mni_SetTopMoset, u"置顶(&T)", u"&TopMost"},
    {&TScrivaneForm::mni_StatusBar, u"状态栏(&S)", u"&StatueBar"},
    {&TScrivaneForm::mni_Help, u"帮助(&H)", u"&Help"},
    {&TScrivaneForm::mni_ViewHelp, u"查看帮助(&H)", u"View H&elp"},
    {&TScrivaneForm::mni_About, u"关于Scrivane(&A)", u"&About Scrivane"},
};

} // namespace

// Creates every item through the helper lambdas, adds each item's children to it in display order,
// and finally attaches the six titles to MainMenu1. ApplyChineseCaptions and ApplyEnglishCaptions
// dereference the fields filled here without checking them, so this must run first.
void TScrivaneForm::CreateMenus()
{
    // The main menu is placed on the window's own menu bar.
    MainMenu1 = new TMainMenu(this, menuBar());
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    // The design's captions are the Chinese ones.
    auto caption = [this](TMenuItem *TScrivaneForm::*member) -> QString {
        // A linear scan by member pointer. An item missing from the table would get an empty
        // caption, so the items outside it are given literal captions below.
        for (const TCaptionPair &pair : CaptionTable)
            if (pair.Item == member)
                return QString::fromUtf16(pair.Chinese);
        return {};
    };
    using Handler = void (TScrivaneForm::*)(TObject *);
    // Binds the form and the handler into a TCommand. The item passes the sender, which is
    // forwarded to the handler.
    auto command = [this](Handler handler) -> TCommand {
        return [this, handler](QObject *sender) { (this->*handler)(sender); };
    };
    // The name becomes the item's object name. Keys and command default to empty, which is how
    // titles and submenu parents are made.
    auto item = [this](const char *name, const QString &text, const QKeySequence &keys = {},
                       TCommand run = {}) { return new TMenuItem(this, QString::fromLatin1(name), text, keys, run); };
    // A hidden item is still created and added to its parent, so its field is set; it is only not
    // shown.
    auto hidden = [](TMenuItem *menuItem) {
        menuItem->SetVisible(false);
        return menuItem;
    };
    // Used only for the three toggle items: Word Wrap, TopMost and Status Bar.
    auto autoCheck = [](TMenuItem *menuItem) {
        menuItem->SetAutoCheck(true);
        return menuItem;
    };
    // Children are appended in list order, which is their order in the menu.
    auto add = [](TMenuItem *parent, std::initializer_list<TMenuItem *> children) {
        for (TMenuItem *child : children)
            parent->Add(child);
        return parent;
    };
    // Every separator item gets this one-character caption "-".
    const QString separator = QStringLiteral("-");

    // Titles and submenu parents get no key sequence and no command.
    mni_File = item("mni_File", caption(&TScrivaneForm::mni_File));
    FileNew = item("FileNew", caption(&TScrivaneForm::FileNew), QKeySequence(Qt::CTRL | Qt::Key_N),
                   command(&TScrivaneForm::FileNewClick));
    FileOpen = item("FileOpen", caption(&TScrivaneForm::FileOpen), QKeySequence(Qt::CTRL | Qt::Key_O),
                    command(&TScrivaneForm::FileOpenClick));
    FileSave = item("FileSave", caption(&TScrivaneForm::FileSave), QKeySequence(Qt::CTRL | Qt::Key_S),
                    command(&TScrivaneForm::FileSaveClick));
    FileSaveAs = item("FileSaveAs", caption(&TScrivaneForm::FileSaveAs), {}, command(&TScrivaneForm::FileSaveAsClick));
    // RecentFiles and ClearFiles are not in CaptionTable, so their captions stay the same
    // whichever language is applied.
    RecentFiles = item("RecentFiles", QStringLiteral("最近文件..."));
    // The recent files are an addition to the design: the submenu lists
    // them above "清空文件...", which empties it.
    ClearFiles = item("ClearFiles", QStringLiteral("清空文件..."), {}, command(&TScrivaneForm::ClearFilesClick));
    // At creation ClearFiles is the submenu's only entry.
    add(RecentFiles, {ClearFiles});
    MenuItem6 = item("MenuItem6", separator);
    mni_PageSetup = item("mni_PageSetup", caption(&TScrivaneForm::mni_PageSetup), {},
                         command(&TScrivaneForm::mni_PageSetupClick));
    mni_Print = item("mni_Print", caption(&TScrivaneForm::mni_Print), QKeySequence(Qt::CTRL | Qt::Key_P),
                     command(&TScrivaneForm::mni_PrintClick));
    MenuItem9 = item("MenuItem9", separator);
    mni_Exit = item("mni_Exit", caption(&TScrivaneForm::mni_Exit), {}, command(&TScrivaneForm::mni_ExitClick));
    add(mni_File, {FileNew, FileOpen, FileSave, FileSaveAs, RecentFiles, MenuItem6, mni_PageSetup, mni_Print,
                   MenuItem9, mni_Exit});

    // Unlike the other titles, the Edit title carries a command of its own.
    mni_Edit = item("mni_Edit", caption(&TScrivaneForm::mni_Edit), {}, command(&TScrivaneForm::mni_EditClick));
    // No Edit item gets a key sequence; the shortcut appears only as text in the caption, for
    // example Ctrl+Z after the spaces.
    mni_Undo = item("mni_Undo", caption(&TScrivaneForm::mni_Undo), {}, command(&TScrivaneForm::mni_UndoClick));
    MenuItem13 = item("MenuItem13", separator);
    mni_Cut = item("mni_Cut", caption(&TScrivaneForm::mni_Cut), {}, command(&TScrivaneForm::mni_CutClick));
    mni_Copy = item("mni_Copy", caption(&TScrivaneForm::mni_Copy), {}, command(&TScrivaneForm::mni_CopyClick));
    mni_Paste = item("mni_Paste", caption(&TScrivaneForm::mni_Paste), {}, command(&TScrivaneForm::mni_PasteClick));
    mni_Delete = item("mni_Delete", caption(&TScrivaneForm::mni_Delete), {}, command(&TScrivaneForm::mni_DeleteClick));
    MenuItem18 = item("MenuItem18", separator);
    mni_Find = item("mni_Find", caption(&TScrivaneForm::mni_Find), {}, command(&TScrivaneForm::mni_FindClick));
    mni_FindNext = item("mni_FindNext", caption(&TScrivaneForm::mni_FindNext), {},
                        command(&TScrivaneForm::mni_FindNextClick));
    mni_Replace = item("mni_Replace", caption(&TScrivaneForm::mni_Replace), {},
                       command(&TScrivaneForm::mni_ReplaceClick));
    mni_GoTo = item("mni_GoTo", caption(&TScrivaneForm::mni_GoTo), {}, command(&TScrivaneForm::mni_GoToClick));
    MenuItem23 = item("MenuItem23", separator);
    mni_SelectAll = item("mni_SelectAll", caption(&TScrivaneForm::mni_SelectAll), {},
                         command(&TScrivaneForm::mni_SelectAllClick));
    mni_DateTime = item("mni_DateTime", caption(&TScrivaneForm::mni_DateTime), {},
                        command(&TScrivaneForm::mni_DateTimeClick));
    add(mni_Edit, {mni_Undo, MenuItem13, mni_Cut, mni_Copy, mni_Paste, mni_Delete, MenuItem18, mni_Find,
                   mni_FindNext, mni_Replace, mni_GoTo, MenuItem23, mni_SelectAll, mni_DateTime});

    mni_Format = item("mni_Format", caption(&TScrivaneForm::mni_Format));
    // Word Wrap combines auto-checking with its click handler.
    mni_WordWrap = autoCheck(item("mni_WordWrap", caption(&TScrivaneForm::mni_WordWrap), {},
                                  command(&TScrivaneForm::mni_WordWrapClick)));
    mni_Font = item("mni_Font", caption(&TScrivaneForm::mni_Font), {}, command(&TScrivaneForm::mni_FontClick));
    add(mni_Format, {mni_WordWrap, mni_Font});

    mni_View = item("mni_View", caption(&TScrivaneForm::mni_View));
    // TopMost is the only View item with a key sequence, Ctrl+T.
    mni_SetTopMoset = autoCheck(item("mni_SetTopMoset", caption(&TScrivaneForm::mni_SetTopMoset),
                                     QKeySequence(Qt::CTRL | Qt::Key_T), command(&TScrivaneForm::mni_SetTopMosetClick)));
    mni_StatusBar = autoCheck(item("mni_StatusBar", caption(&TScrivaneForm::mni_StatusBar), {},
                                   command(&TScrivaneForm::mni_StatusBarClick)));
    add(mni_View, {mni_SetTopMoset, mni_StatusBar});

    // None of the Tools items is in CaptionTable, so switching the language leaves their captions
    // unchanged.
    Tools = item("Tools", QStringLiteral("工具(&T)"));
    // Options1 and the separator after it are hidden.
    Options1 = hidden(item("Options1", QStringLiteral("选项(&O)")));
    N2 = hidden(item("N2", separator));
    Clear1 = item("Clear1", QStringLiteral("去除所有(&A)"));
    // Alt+1, Alt+5, Alt+6 and Alt+7 run the four removal commands. BatNoKeyWord has Alt+4 but is
    // hidden and has no command.
    NoBank = item("NoBank", QStringLiteral("空行(&B)"), QKeySequence(Qt::ALT | Qt::Key_1),
                  command(&TScrivaneForm::NoBankClick));
    NoSpace = item("NoSpace", QStringLiteral("空格(&S)"), QKeySequence(Qt::ALT | Qt::Key_5),
                   command(&TScrivaneForm::NoSpaceClick));
    N5 = item("N5", separator);
    NoNumber = item("NoNumber", QStringLiteral("数字(&N)"), QKeySequence(Qt::ALT | Qt::Key_6),
                    command(&TScrivaneForm::NoNumberClick));
    NoLetter = item("NoLetter", QStringLiteral("字母(&L)"), QKeySequence(Qt::ALT | Qt::Key_7),
                    command(&TScrivaneForm::NoLetterClick));
    BatNoKeyWord = hidden(item("BatNoKeyWord", QStringLiteral("批量去除关键字(&K)"), QKeySequence(Qt::ALT | Qt::Key_4)));
    add(Clear1, {NoBank, NoSpace, N5, NoNumber, NoLetter, BatNoKeyWord});

    Convert1 = item("Convert1", QStringLiteral("转换(&C)"));
    upperCase = item("upperCase", QStringLiteral("大写(&U)"), QKeySequence(Qt::CTRL | Qt::Key_U),
                     command(&TScrivaneForm::upperCaseClick));
    Lowercase = item("Lowercase", QStringLiteral("小写(&L)"), QKeySequence(Qt::CTRL | Qt::Key_L),
                     command(&TScrivaneForm::LowercaseClick));
    N7 = item("N7", separator);
    CombineOne = item("CombineOne", QStringLiteral("合并一行(&I)"), {}, command(&TScrivaneForm::CombineOneClick));
    ReLine = item("ReLine", QStringLiteral("重新分行(&R)"), {}, command(&TScrivaneForm::ReLineClick));
    N3 = item("N3", separator);
    UpperFirstLatter = item("UpperFirstLatter", QStringLiteral("首字母大写(&F)"), QKeySequence(Qt::CTRL | Qt::Key_1),
                            command(&TScrivaneForm::UpperFirstLatterClick));
    InsertNumber = item("InsertNumber", QStringLiteral("数字序列(&I)"), {}, command(&TScrivaneForm::InsertNumberClick));
    mni_InsertRightStr = item("mni_InsertRightStr", QStringLiteral("字符串(&R)"), {},
                              command(&TScrivaneForm::mni_InsertRightStrClick));
    // This hidden item has a Ctrl+keypad-slash key sequence but no command.
    Comment = hidden(item("Comment", QStringLiteral("注释选中(&M)"),
                          QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Slash)));
    N1 = hidden(item("N1", separator));
    // HTMLTXT1 is hidden yet has a handler. The other hidden conversion items have neither a
    // command nor keys.
    HTMLTXT1 = hidden(item("HTMLTXT1", QStringLiteral("HTML 转换成 TXT"), {}, command(&TScrivaneForm::HTMLTXT1Click)));
    XTHTML1 = hidden(item("XTHTML1", QStringLiteral("TXT 转换成 HTML")));
    N6 = hidden(item("N6", separator));
    ComplexText1 = hidden(item("ComplexText1", QStringLiteral("繁体转简体(&C)")));
    SimpleText1 = hidden(item("SimpleText1", QStringLiteral("简体转繁体(&S)")));
    N8 = hidden(item("N8", separator));
    ASCIIHEX1 = hidden(item("ASCIIHEX1", QStringLiteral("ASCII->HEX")));
    HEXASCII1 = hidden(item("HEXASCII1", QStringLiteral("HEX->ASCII")));
    add(Convert1, {upperCase, Lowercase, N7, CombineOne, ReLine, N3, UpperFirstLatter, InsertNumber,
                   mni_InsertRightStr, Comment, N1, HTMLTXT1, XTHTML1, N6, ComplexText1, SimpleText1, N8, ASCIIHEX1,
                   HEXASCII1});

    // Bat1 is hidden. Its three children are not hidden themselves, and none of them has a
    // command.
    Bat1 = hidden(item("Bat1", QStringLiteral("文件/文件夹(&B)")));
    BatCreateFile = item("BatCreateFile", QStringLiteral("批量创建文件(&F)"));
    BatCreateFolder = item("BatCreateFolder", QStringLiteral("批量创建文件夹(&D)"));
    BatCreateRename = item("BatCreateRename", QStringLiteral("文件重命名(&R)"));
    add(Bat1, {BatCreateFile, BatCreateFolder, BatCreateRename});
    Rnd1 = hidden(item("Rnd1", QStringLiteral("随机数(&R)")));
    // F2 runs the statistics command.
    Total1 = item("Total1", QStringLiteral("统计(&T)"), QKeySequence(Qt::Key_F2), command(&TScrivaneForm::Total1Click));
    N4 = hidden(item("N4", QStringLiteral("缩进")));
    // Of Tools' direct children, only Clear1, Convert1 and Total1 are not hidden.
    add(Tools, {Options1, N2, Clear1, Convert1, Bat1, Rnd1, Total1, N4});

    mni_Help = item("mni_Help", caption(&TScrivaneForm::mni_Help));
    mni_ViewHelp = item("mni_ViewHelp", caption(&TScrivaneForm::mni_ViewHelp), {},
                        command(&TScrivaneForm::mni_ViewHelpClick));
    // With this separator hidden, View Help and About appear next to each other.
    MenuItem33 = hidden(item("MenuItem33", separator));
    mni_About = item("mni_About", caption(&TScrivaneForm::mni_About), {}, command(&TScrivaneForm::mni_AboutClick));
    add(mni_Help, {mni_ViewHelp, MenuItem33, mni_About});

    // This is the only place where items reach MainMenu1, in this left-to-right order.
    for (TMenuItem *title : {mni_File, mni_Edit, mni_Format, mni_View, Tools, mni_Help})
        MainMenu1->Add(title);
}

// Resets only the 29 table items to their Chinese captions; all other items keep the captions they
// were created with.
void TScrivaneForm::ApplyChineseCaptions()
{
    for (const TCaptionPair &pair : CaptionTable)
        (this->*pair.Item)->SetCaption(QString::fromUtf16(pair.Chinese));
}

// Sets the English caption of each table item. Items outside the table keep their Chinese
// literals.
void TScrivaneForm::ApplyEnglishCaptions()
{
    for (const TCaptionPair &pair : CaptionTable)
        (this->*pair.Item)->SetCaption(QString::fromUtf16(pair.English));
}
