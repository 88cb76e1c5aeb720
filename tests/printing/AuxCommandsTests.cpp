// Time/Date, About, View Help and Exit.
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include "Fixtures.h"
#include "platform/System.h"
#include "printing/AuxCommands.h"

namespace {

const QLocale UnitedStates(QLocale::English, QLocale::UnitedStates);
const QLocale Germany(QLocale::German, QLocale::Germany);

// The seconds are fixed at 42 so that the expected texts prove seconds are dropped.
QDateTime At(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 42));
}

struct TTimeDateCase {
    QDateTime Moment;
    QLocale Locale;
    QString Expected;
};

TEST(TimeDateText, FormatsTimeThenDateWithTheLocaleSeparators)
{
    // Time comes first as two-digit hours and minutes, then the date as year, unpadded month and
    // two-digit day, with separators taken from the locale: the German date uses "." and the
    // Finnish time uses ".", as in "23.59".
    const TTimeDateCase cases[] = {
        {At(2024, 3, 7, 9, 5), UnitedStates, QStringLiteral("09:05 2024/3/07")},
        {At(2023, 12, 25, 17, 30), UnitedStates, QStringLiteral("17:30 2023/12/25")},
        {At(2024, 3, 7, 0, 0), QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("00:00 2024/3/07")},
        {At(2024, 3, 7, 9, 5), Germany, QStringLiteral("09:05 2024.3.07")},
        {At(2024, 3, 7, 23, 59), QLocale(QLocale::Finnish, QLocale::Finland), QStringLiteral("23.59 2024.3.07")},
    };
    for (const TTimeDateCase &c : cases)
        EXPECT_EQ(TimeDateText(c.Moment, c.Locale), c.Expected) << c.Locale.name().toStdString();
    // "09:05 2024/3/07" is 5 + 1 + 9 = 15 characters, and a two-digit month adds one, giving 16.
    EXPECT_EQ(TimeDateText(At(2024, 3, 7, 9, 5), UnitedStates).size(), 15);
    EXPECT_EQ(TimeDateText(At(2024, 12, 25, 17, 30), UnitedStates).size(), 16);
}

// Swaps the global clock and locale hooks for a fixed moment and the German locale, so Time/Date
// always inserts "09:05 2024.3.07"; TearDown puts back the saved hooks before the base teardown so
// that later tests use the real ones.
class TAuxCommandsTest : public TFormTest {
protected:
    void SetUp() override
    {
        TFormTest::SetUp();
        FSavedClock = TimeDateClock;
        FSavedLocale = TimeDateLocale;
        TimeDateClock = [] { return At(2024, 3, 7, 9, 5); };
        TimeDateLocale = [] { return Germany; };
    }
    void TearDown() override
    {
        TimeDateClock = FSavedClock;
        TimeDateLocale = FSavedLocale;
        TFormTest::TearDown();
    }

private:
    std::function<QDateTime()> FSavedClock;
    std::function<QLocale()> FSavedLocale;
};

TEST_F(TAuxCommandsTest, TimeDateReplacesTheSelectionAndLeavesTheCaretAfterIt)
{
    TMemo *memo = Form->Memo1;
    memo->SetText(QStringLiteral("x abc y"));
    memo->SetModified(false);
    // Selects "abc", which is replaced by the 15-character text, leaving the caret at 2 + 15 = 17
    // with nothing selected.
    memo->SetSel(2, 5);
    Form->mni_DateTime->Click();
    EXPECT_EQ(memo->Text(), QStringLiteral("x 09:05 2024.3.07 y"));
    EXPECT_EQ(memo->SelStart(), 2 + 15);
    EXPECT_EQ(memo->SelLength(), 0);
    // The memo counts as modified even though its flag was cleared just before.
    EXPECT_TRUE(memo->Modified());
    // The insertion is not an undoable edit.
    memo->Undo();
    EXPECT_EQ(memo->Text(), QStringLiteral("x 09:05 2024.3.07 y"));
}

TEST_F(TAuxCommandsTest, TimeDateWithoutSelectionInsertsAtTheCaret)
{
    TMemo *memo = Form->Memo1;
    memo->SetText(QStringLiteral("ab\r\ncd"));
    // Position 5 counts the CR and the LF as two characters, so the caret sits between "c" and
    // "d", and that is where the text goes.
    memo->SetSelStart(5);
    Form->mni_DateTime->Click();
    EXPECT_EQ(memo->Text(), QStringLiteral("ab\r\nc09:05 2024.3.07d"));
    EXPECT_EQ(memo->SelStart(), 5 + 15);
}

TEST_F(TAuxCommandsTest, AboutShowsTheBoxModalToTheWindow)
{
    // The About box is shown once, owned by the form, with the caption "Scrivane" and a text that
    // ends in a "YYYY-MM-DD HH:MM" stamp after some non-blank text.
    Form->mni_About->Click();
    const auto calls = Dialogs.CallsOf("About");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Owner, Form.get());
    EXPECT_EQ(calls[0].Caption, QStringLiteral("Scrivane"));
    EXPECT_TRUE(calls[0].Text.contains(QRegularExpression(QStringLiteral(R"(\S.* \d{4}-\d{2}-\d{2} \d{2}:\d{2}$)"))))
        << calls[0].Text.toStdString();
}

TEST_F(TAuxCommandsTest, ViewHelpOpensThePageBesideTheExecutable)
{
    Form->mni_ViewHelp->Click();
    const auto calls = Dialogs.CallsOf("OpenUrl");
    ASSERT_EQ(calls.size(), 1u);
    // Help opens as a file URL built from the executable's directory followed by HelpPageName.
    EXPECT_EQ(calls[0].Text, QUrl::fromLocalFile(ExecutableDirectory() + HelpPageName).toString());
}

// The label of a caption without its access key and key text: "打开(&O)..."
// gives "打开", "最近文件..." gives "最近文件".
QString LabelOf(const QString &caption)
{
    // Keeps only the part before the first "(" and trims it, then removes "..." anywhere; a
    // caption without "(" passes through section unchanged.
    QString label = caption.section(u'(', 0, 0).trimmed();
    label.remove(QStringLiteral("..."));
    return label;
}

TEST_F(TAuxCommandsTest, HelpPageExplainsEveryVisibleCommandAndKey)
{
    // Not from __FILE__: a compiler cache may make that path relative.
    const QString page = QStringLiteral(SCRIVANE_SOURCE_DIR "/resources/help/") + HelpPageName;
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    const QString html = QString::fromUtf8(file.readAll());
    // The page is written in the language of the Chinese captions.
    Form->ApplyChineseCaptions();
    for (TMenuItem *item : Form->MainMenu1->AllItems()) {
        // Skips hidden items, separators, and items whose direct parent is hidden; only the direct
        // parent is checked.
        if (!item->Visible() || item->IsSeparator() || (item->Parent() && !item->Parent()->Visible()))
            continue;
        EXPECT_TRUE(html.contains(LabelOf(item->Caption()))) << item->Caption().toStdString();
        // Key texts: a shortcut, or the key named at the end of an Edit caption.
        const QString shortcut = item->ShortCut().toString(QKeySequence::PortableText);
        // A caption that contains three spaces carries a key name at its end, and its last
        // space-separated word is taken as the key text; the shortcut is written in portable form,
        // and each non-empty key must appear inside a <kbd> element.
        const QString keyText = item->Caption().contains(QStringLiteral("   "))
                                    ? item->Caption().section(u' ', -1)
                                    : QString();
        for (const QString &key : {shortcut, keyText})
            if (!key.isEmpty())
                EXPECT_TRUE(html.contains(QStringLiteral("<kbd>%1</kbd>").arg(key))) << key.toStdString();
    }
}

// With no unsaved changes, Exit hides the window and asks nothing.
TEST_F(TAuxCommandsTest, ExitWithoutUnsavedChangesClosesAtOnce)
{
    Form->show();
    Form->mni_Exit->Click();
    EXPECT_FALSE(Form->isVisible());
    EXPECT_TRUE(Dialogs.CallsOf("MessageBox").empty());
}

TEST_F(TAuxCommandsTest, ExitWithUnsavedChangesAsksFirst)
{
    Form->show();
    Form->Memo1->SetText(QStringLiteral("changed"));
    ASSERT_TRUE(Form->Memo1->Modified());

    // Answers are used in order: Cancel keeps the window open, then No closes it without saving;
    // both prompts use Yes/No/Cancel with the information icon.
    Dialogs.MessageBoxAnswers.push_back(IDCANCEL);
    Form->mni_Exit->Click();
    EXPECT_TRUE(Form->isVisible());

    Dialogs.MessageBoxAnswers.push_back(IDNO);
    Form->mni_Exit->Click();
    EXPECT_FALSE(Form->isVisible());

    const auto prompts = Dialogs.CallsOf("MessageBox");
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0].Flags, MB_YESNOCANCEL | MB_ICONINFORMATION);
}

} // namespace
