// The menu tree in both interface languages, and shortcuts through real key
// events.
#include <QMenu>
#include <QTest>
#include <functional>

#include "ShellTest.h"

namespace {

// One row describes one expected menu item. It gives the object name, the parent's name, the
// caption in each language, and the shortcut, visibility, auto-check and command flags that the
// item must report.
struct TItemRow {
    const char *Name;
    const char *Parent; // empty for a title on the menu bar
    const char16_t *Chinese;
    // A null entry also keeps that item out of the 29 captions that the caption-set test expects
    // to change. Exactly 29 rows carry English.
    const char16_t *English; // null: Chinese in both languages
    // An empty sequence means no shortcut. The Edit items' keys appear only as text inside their
    // captions, so those items expect none here.
    QKeySequence ShortCut;
    // Hidden rows are still found by name and still count toward the item total. The menu test
    // leaves them out of what a menu shows.
    bool Visible;
    bool AutoCheck;
    bool HasCommand;
};

// The design, in menu order within every parent.
const TItemRow MenuDesign[] = {
    {"mni_File", "", u"文件(&F)", u"&File", {}, true, false, false},
    {"FileNew", "mni_File", u"新建(&N)", u"&New", QKeySequence(Qt::CTRL | Qt::Key_N), true, false, true},
    {"FileOpen", "mni_File", u"打开(&O)...", u"&Open...", QKeySequence(Qt::CTRL | Qt::Key_O), true, false, true},
    {"FileSave", "mni_File", u"保存(&S)", u"&Save", QKeySequence(Qt::CTRL | Qt::Key_S), true, false, true},
    {"FileSaveAs", "mni_File", u"另存为(&A)...", u"Save &As...", {}, true, false, true},
    {"RecentFiles", "mni_File", u"最近文件...", nullptr, {}, true, false, false},
    {"ClearFiles", "RecentFiles", u"清空文件...", nullptr, {}, true, false, true},
    {"MenuItem6", "mni_File", u"-", nullptr, {}, true, false, false},
    {"mni_PageSetup", "mni_File", u"页面设置(&U)...", u"Page Set&up...", {}, true, false, true},
    {"mni_Print", "mni_File", u"打印(&P)...", u"&Print...", QKeySequence(Qt::CTRL | Qt::Key_P), true, false, true},
    {"MenuItem9", "mni_File", u"-", nullptr, {}, true, false, false},
    {"mni_Exit", "mni_File", u"退出(&X)", u"E&xit", {}, true, false, true},
    {"mni_Edit", "", u"编辑(&E)", u"&Edit", {}, true, false, true},
    {"mni_Undo", "mni_Edit", u"撤消(&U)           Ctrl+Z", u"&Undo           Ctrl+Z", {}, true, false, true},
    {"MenuItem13", "mni_Edit", u"-", nullptr, {}, true, false, false},
    {"mni_Cut", "mni_Edit", u"剪切(&T)           Ctrl+X", u"Cu&t           Ctrl+X", {}, true, false, true},
    {"mni_Copy", "mni_Edit", u"复制(&C)           Ctrl+C", u"&Copy           Ctrl+C", {}, true, false, true},
    {"mni_Paste", "mni_Edit", u"粘贴(&P)           Ctrl+V", u"&Paste)           Ctrl+V", {}, true, false, true},
    {"mni_Delete", "mni_Edit", u"删除(&L))          Del", u"&Delete          Del", {}, true, false, true},
    {"MenuItem18", "mni_Edit", u"-", nullptr, {}, true, false, false},
    {"mni_Find", "mni_Edit", u"查找(F)...        Ctrl+F", u"&Find...        Ctrl+F", {}, true, false, true},
    {"mni_FindNext", "mni_Edit", u"查找下一个(&N)     F3", u"Find &Next     F3", {}, true, false, true},
    {"mni_Replace", "mni_Edit", u"替换(&R)...        Ctrl+H", u"&Replace...        Ctrl+H", {}, true, false, true},
    {"mni_GoTo", "mni_Edit", u"转到(&G)...        Ctrl+G", u"&Go To...        Ctrl+G", {}, true, false, true},
    {"MenuItem23", "mni_Edit", u"-", nullptr, {}, true, false, false},
    {"mni_SelectAll", "mni_Edit", u"全选(&A)           Ctrl+A", u"Select &All           Ctrl+A", {}, true, false, true},
    {"mni_DateTime", "mni_Edit", u"时间/日期(&D)      F5", u"Time/&Date      F5", {}, true, false, true},
    {"mni_Format", "", u"格式(&O)", u"F&ormat", {}, true, false, false},
    {"mni_WordWrap", "mni_Format", u"自动换行(&W)", u"&Word Wrap", {}, true, true, true},
    {"mni_Font", "mni_Format", u"字体(&F)...", u"&Font...", {}, true, false, true},
    {"mni_View", "", u"查看(&V)", u"&View", {}, true, false, false},
    {"mni_SetTopMoset", "mni_View", u"置顶(&T)", u"&TopMost", QKeySequence(Qt::CTRL | Qt::Key_T), true, true, true},
    {"mni_StatusBar", "mni_View", u"状态栏(&S)", u"&StatueBar", {}, true, true, true},
    {"Tools", "", u"工具(&T)", nullptr, {}, true, false, false},
    {"Options1", "Tools", u"选项(&O)", nullptr, {}, false, false, false},
    {"N2", "Tools", u"-", nullptr, {}, false, false, false},
    {"Clear1", "Tools", u"去除所有(&A)", nullptr, {}, true, false, false},
    {"Convert1", "Tools", u"转换(&C)", nullptr, {}, true, false, false},
    {"Bat1", "Tools", u"文件/文件夹(&B)", nullptr, {}, false, false, false},
    {"Rnd1", "Tools", u"随机数(&R)", nullptr, {}, false, false, false},
    {"Total1", "Tools", u"统计(&T)", nullptr, QKeySequence(Qt::Key_F2), true, false, true},
    {"N4", "Tools", u"缩进", nullptr, {}, false, false, false},
    {"NoBank", "Clear1", u"空行(&B)", nullptr, QKeySequence(Qt::ALT | Qt::Key_1), true, false, true},
    {"NoSpace", "Clear1", u"空格(&S)", nullptr, QKeySequence(Qt::ALT | Qt::Key_5), true, false, true},
    {"N5", "Clear1", u"-", nullptr, {}, true, false, false},
    {"NoNumber", "Clear1", u"数字(&N)", nullptr, QKeySequence(Qt::ALT | Qt::Key_6), true, false, true},
    {"NoLetter", "Clear1", u"字母(&L)", nullptr, QKeySequence(Qt::ALT | Qt::Key_7), true, false, true},
    {"BatNoKeyWord", "Clear1", u"批量去除关键字(&K)", nullptr, QKeySequence(Qt::ALT | Qt::Key_4), false, false, false},
    {"upperCase", "Convert1", u"大写(&U)", nullptr, QKeySequence(Qt::CTRL | Qt::Key_U), true, false, true},
    {"Lowercase", "Convert1", u"小写(&L)", nullptr, QKeySequence(Qt::CTRL | Qt::Key_L), true, false, true},
    {"N7", "Convert1", u"-", nullptr, {}, true, false, false},
    {"CombineOne", "Convert1", u"合并一行(&I)", nullptr, {}, true, false, true},
    {"ReLine", "Convert1", u"重新分行(&R)", nullptr, {}, true, false, true},
    {"N3", "Convert1", u"-", nullptr, {}, true, false, false},
    {"UpperFirstLatter", "Convert1", u"首字母大写(&F)", nullptr, QKeySequence(Qt::CTRL | Qt::Key_1), true, false, true},
    {"InsertNumber", "Convert1", u"数字序列(&I)", nullptr, {}, true, false, true},
    {"mni_InsertRightStr", "Convert1", u"字符串(&R)", nullptr, {}, true, false, true},
    {"Comment", "Convert1", u"注释选中(&M)", nullptr, QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Slash), false, false, false},
    {"N1", "Convert1", u"-", nullptr, {}, false, false, false},
    {"HTMLTXT1", "Convert1", u"HTML 转换成 TXT", nullptr, {}, false, false, true},
    {"XTHTML1", "Convert1", u"TXT 转换成 HTML", nullptr, {}, false, false, false},
    {"N6", "Convert1", u"-", nullptr, {}, false, false, false},
    {"ComplexText1", "Convert1", u"繁体转简体(&C)", nullptr, {}, false, false, false},
    {"SimpleText1", "Convert1", u"简体转繁体(&S)", nullptr, {}, false, false, false},
    {"N8", "Convert1", u"-", nullptr, {}, false, false, false},
    {"ASCIIHEX1", "Convert1", u"ASCII->HEX", nullptr, {}, false, false, false},
    {"HEXASCII1", "Convert1", u"HEX->ASCII", nullptr, {}, false, false, false},
    {"BatCreateFile", "Bat1", u"批量创建文件(&F)", nullptr, {}, true, false, false},
    {"BatCreateFolder", "Bat1", u"批量创建文件夹(&D)", nullptr, {}, true, false, false},
    {"BatCreateRename", "Bat1", u"文件重命名(&R)", nullptr, {}, true, false, false},
    {"mni_Help", "", u"帮助(&H)", u"&Help", {}, true, false, false},
    {"mni_ViewHelp", "mni_Help", u"查看帮助(&H)", u"View H&elp", {}, true, false, true},
    {"MenuItem33", "mni_Help", u"-", nullptr, {}, false, false, false},
    {"mni_About", "mni_Help", u"关于Scrivane(&A)", u"&About Scrivane", {}, true, false, true},
};

using MenuTreeTest = TShellTest;

// The helper checks each row's properties by name and builds the expected child order per parent
// from the table's order. It then compares the bar and every item's actual children with that
// order. ASSERT failures return only from this helper.
void ExpectDesign(TScrivaneForm &form, bool english)
{
    // Matching the item count first, with every row found by name, means an extra item fails here
    // instead of passing unnoticed.
    ASSERT_EQ(form.MainMenu1->AllItems().size(), std::size(MenuDesign));
    std::map<QString, std::vector<QString>> childrenOf;
    for (const TItemRow &row : MenuDesign) {
        SCOPED_TRACE(row.Name);
        TMenuItem *item = form.MainMenu1->Find(QString::fromLatin1(row.Name));
        ASSERT_NE(item, nullptr);
        // Rows without English expect the Chinese caption in either language.
        const char16_t *caption = english && row.English ? row.English : row.Chinese;
        EXPECT_EQ(item->Caption(), QString::fromUtf16(caption));
        EXPECT_EQ(item->ShortCut(), row.ShortCut);
        EXPECT_EQ(item->Visible(), row.Visible);
        EXPECT_EQ(item->AutoCheck(), row.AutoCheck);
        EXPECT_EQ(item->HasCommand(), row.HasCommand);
        // A title has no parent, so it yields QString(). QString treats null and empty as equal,
        // which lets that compare with the row's "".
        EXPECT_EQ(item->Parent() ? item->Parent()->objectName() : QString(), QString::fromLatin1(row.Parent));
        // Titles collect under the "" key. QString orders null and empty as equal, so the lookup
        // with QString() further down reaches the same list.
        childrenOf[QString::fromLatin1(row.Parent)].push_back(item->objectName());
    }
    std::vector<QString> titles;
    for (TMenuItem *title : form.MainMenu1->Items())
        titles.push_back(title->objectName());
    EXPECT_EQ(titles, childrenOf[QString()]);
    // operator[] inserts an empty list for an item with no rows beneath it, so every leaf must
    // report zero children.
    for (TMenuItem *item : form.MainMenu1->AllItems()) {
        std::vector<QString> children;
        for (TMenuItem *child : item->Items())
            children.push_back(child->objectName());
        EXPECT_EQ(children, childrenOf[item->objectName()]) << item->objectName().toStdString();
    }
}

TEST_F(MenuTreeTest, SimplifiedChineseShowsTheDesignCaptions)
{
    RestartWithLanguage("zh_CN.UTF-8");
    ExpectDesign(*Form, false);
}

TEST_F(MenuTreeTest, EveryOtherLanguageShowsTheEnglishCaptions)
{
    // Traditional Chinese, a Singapore locale without a codeset and two non-Chinese locales must
    // all fall back to English.
    for (const char *locale : {"en_US.UTF-8", "zh_TW.UTF-8", "zh_SG", "de_DE"}) {
        SCOPED_TRACE(locale);
        RestartWithLanguage(locale);
        ExpectDesign(*Form, true);
    }
}

// Both caption sets are applied to one form. The Chinese captions are recorded, and after the
// English set each item that differs is listed once.
TEST_F(MenuTreeTest, CaptionSetsChangeTheSameTwentyNineItems)
{
    std::map<TMenuItem *, QString> chinese;
    Form->ApplyChineseCaptions();
    for (TMenuItem *item : Form->MainMenu1->AllItems())
        chinese[item] = item->Caption();
    Form->ApplyEnglishCaptions();
    std::vector<QString> changed;
    for (TMenuItem *item : Form->MainMenu1->AllItems())
        if (item->Caption() != chinese[item])
            changed.push_back(item->objectName());
    EXPECT_EQ(changed.size(), 29u);
    for (const TItemRow &row : MenuDesign)
        EXPECT_EQ(std::count(changed.begin(), changed.end(), QString::fromLatin1(row.Name)), row.English ? 1 : 0)
            << row.Name;
}

// The Help captions are expected in English, so this test relies on the fixture starting in a
// language other than Simplified Chinese.
TEST_F(MenuTreeTest, MenusShowCaptionsAsTheyStandAndKeepEverySeparator)
{
    // The Tools menu shows its three visible entries, and Help its two items
    // without the hidden separator between them.
    auto shown = [](TMenuItem *title) {
        QStringList texts;
        for (QAction *action : title->Menu()->actions())
            if (action->isVisible())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return texts;
    };
    // Tools has nine children but only three are visible. The shortcut appears in the action text
    // after a tab.
    EXPECT_EQ(shown(Form->Tools), QStringList({u"去除所有(&A)"_qs, u"转换(&C)"_qs, u"统计(&T)\tF2"_qs}));
    EXPECT_EQ(shown(Form->mni_Help), QStringList({u"View H&elp"_qs, u"&About Scrivane"_qs}));
    EXPECT_EQ(shown(Form->RecentFiles), QStringList({u"清空文件..."_qs}));
    // MenuItem6 and MenuItem9 are both visible in the File menu, so both must survive.
    EXPECT_EQ(shown(Form->mni_File).count(QStringLiteral("-")), 2);
    for (TMenuItem *item : Form->MainMenu1->AllItems())
        if (item->Menu())
            EXPECT_FALSE(item->Menu()->separatorsCollapsible()) << item->objectName().toStdString();
}

// A check mark that flips on activation shows that an item was reached.
void MarkActivations(TMenuItem *item)
{
    // With auto-check on, each activation flips Checked, so a test can see that an item fired even
    // when it has no command.
    item->SetAutoCheck(true);
}

TEST_F(MenuTreeTest, CtrlTTogglesAlwaysOnTopThroughTheEditControl)
{
    ShowActive();
    // Ctrl+T goes to the edit control, not the menu, so the form-level shortcut must take it
    // first.
    QTest::keyClick(Form->Memo1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(Form->mni_SetTopMoset->Checked());
    EXPECT_EQ(Form->FormStyle(), fsStayOnTop);
    QTest::keyClick(Form->Memo1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(Form->mni_SetTopMoset->Checked());
    EXPECT_EQ(Form->FormStyle(), fsNormal);
    // The empty text shows that neither press reached the editor as a typed character.
    EXPECT_EQ(Form->Memo1->Text(), QString());
}

TEST_F(MenuTreeTest, AltOneReachesTheBlankLineItemWhileTheEditorHasTheFocus)
{
    MarkActivations(Form->NoBank);
    ShowActive();
    ASSERT_TRUE(Form->Memo1->hasFocus());
    // The key is sent with the editor focused. The missing '1' shows that the shortcut consumed it
    // instead of the editor inserting it.
    QTest::keyClick(Form->Memo1, Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(Form->NoBank->Checked());
    EXPECT_FALSE(Form->Memo1->Text().contains(u'1'));
}

TEST_F(MenuTreeTest, HiddenItemsTakeTheirKeysAndDoNothing)
{
    Form->Memo1->SetText(QStringLiteral("text"));
    Form->Memo1->SetModified(false);
    ShowActive();
    // Alt+4 belongs to BatNoKeyWord and keypad Ctrl+/ to Comment. Both are hidden and have no
    // command.
    QTest::keyClick(Form->Memo1, Qt::Key_4, Qt::AltModifier);
    QTest::keyClick(Form->Memo1, Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(Form->Memo1->Text(), QStringLiteral("text"));
    // The unchanged text, the cleared modified flag and the empty dialog log together show that
    // nothing ran.
    EXPECT_FALSE(Form->Memo1->Modified());
    EXPECT_TRUE(Dialogs.Calls.empty());
}

TEST_F(MenuTreeTest, HiddenItemsShortcutsReachTheirItems)
{
    MarkActivations(Form->BatNoKeyWord);
    MarkActivations(Form->Comment);
    ShowActive();
    // Both items flip their check marks although hidden.
    QTest::keyClick(Form->Memo1, Qt::Key_4, Qt::AltModifier);
    QTest::keyClick(Form->Memo1, Qt::Key_Slash, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(Form->BatNoKeyWord->Checked());
    EXPECT_TRUE(Form->Comment->Checked());
    EXPECT_EQ(Form->Memo1->Text(), QString());
}

TEST_F(MenuTreeTest, OpeningAMenuActivatesItsTitleFirst)
{
    MarkActivations(Form->mni_Edit);
    // Emitting aboutToShow directly stands in for opening the Edit menu. The title item must be
    // activated before its menu shows.
    emit Form->mni_Edit->Menu()->aboutToShow();
    EXPECT_TRUE(Form->mni_Edit->Checked());
}

TEST_F(MenuTreeTest, ADisabledItemsShortcutDoesNothing)
{
    MarkActivations(Form->NoBank);
    // Disabling NoBank and the top-most item must stop both of their shortcuts.
    Form->NoBank->SetEnabled(false);
    Form->mni_SetTopMoset->SetEnabled(false);
    ShowActive();
    QTest::keyClick(Form->Memo1, Qt::Key_1, Qt::AltModifier);
    QTest::keyClick(Form->Memo1, Qt::Key_T, Qt::ControlModifier);
    EXPECT_FALSE(Form->NoBank->Checked());
    EXPECT_FALSE(Form->mni_SetTopMoset->Checked());
    // The style stays normal, so Ctrl+T did not toggle it through another path.
    EXPECT_EQ(Form->FormStyle(), fsNormal);
}

} // namespace
