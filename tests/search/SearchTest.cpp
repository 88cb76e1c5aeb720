/*
 * Checks the text search three ways. A table of cases pins down FindInBuffer, the search over a
 * UTF-16 buffer, for direction, selection, case and whole-word rules. FindInEdit, which searches
 * an edit control, is compared with FindInBuffer run on a copy of the text over a long random
 * document. ReplaceAllInEdit is compared with a loop of reference searches and selection
 * replacements on short random texts, matching text, selection and modified flag. The random
 * inputs come from mt19937 generators with fixed seeds, so every run sees the same cases.
 */
#include <QString>
#include <gtest/gtest.h>
#include <optional>
#include <random>

#include "platform/edit/Memo.h"
#include "search/Search.h"

namespace {

struct TBufferCase {
    const char16_t *Text;
    int SelStart;
    int SelLength;
    const char16_t *Search;
    TFindOptions Options;
    // Empty when no match is expected; otherwise the UTF-16 offset where the match starts.
    std::optional<int> Expected;
};

std::optional<int> FindIn(const QString &text, int selStart, int selLength, const QString &search,
                          TFindOptions options)
{
    // Passes the text as UTF-16 code units with its length in units, and splits the option bits
    // into three flags. Any other bits are dropped.
    return FindInBuffer(reinterpret_cast<const char16_t *>(text.utf16()), int(text.size()), selStart, selLength,
                        search, options & frDown, options & frMatchCase, options & frWholeWord);
}

constexpr TFindOptions Down = frDown;
// No frDown bit means searching upward.
constexpr TFindOptions Up = 0;
constexpr TFindOptions Case = frMatchCase;
constexpr TFindOptions Word = frWholeWord;
constexpr std::nullopt_t None = std::nullopt;

// Going down, the search starts at SelStart + SelLength: in "aaaa", 0+2 finds 2, while 2+2 starts
// at 4 and finds nothing. Going up, a match must end by SelStart: in "abab" from 2, the match at 2
// ends at 4 and is passed over, so 0 is found. Whole word accepts '_', '²', punctuation, CR, a
// full-width comma and an emoji as neighbours, but not a digit or a CJK ideograph. Without
// frMatchCase, É matches é.
const TBufferCase BufferCases[] = {
    // Nothing to search or nothing to search in.
    {u"abc", 0, 0, u"", Down, None},
    {u"", 0, 0, u"a", Down, None},
    {u"", 0, 0, u"a", Up, None},
    {u"ab", 0, 0, u"abc", Down, None},
    // Going down starts after the selection.
    {u"abc", 0, 3, u"a", Down, None},
    {u"aaaa", 0, 0, u"aa", Down, 0},
    {u"aaaa", 0, 2, u"aa", Down, 2},
    {u"aaaa", 2, 2, u"aa", Down, None},
    {u"cat cat", 0, 3, u"cat", Down, 4},
    // Going up a match ends at or before the selection's start.
    {u"abc", 2, 0, u"bc", Up, None},
    {u"abc", 3, 0, u"bc", Up, 1},
    {u"abab", 2, 2, u"ab", Up, 0},
    {u"abab", 2, 0, u"ab", Up, 0},
    {u"abab", 0, 2, u"ab", Up, None},
    {u"abab", 4, 0, u"ab", Up, 2},
    // Case.
    {u"CAT", 0, 0, u"cat", Down, 0},
    {u"Cat", 0, 0, u"cat", Down, 0},
    {u"cAt", 0, 0, u"cat", Down, 0},
    {u"CAT Cat cat", 0, 0, u"cat", Down | Case, 8},
    {u"CAT", 0, 0, u"cat", Down | Case, None},
    {u"xÉCOLE", 0, 0, u"école", Down, 1},
    {u"ÉCOLE", 0, 0, u"école", Down | Case, None},
    // Whole word: a delimiter after the match...
    {u"cat.", 0, 0, u"cat", Down | Word, 0},
    {u"cat_x", 0, 0, u"cat", Down | Word, 0},
    {u"cat²", 0, 0, u"cat", Down | Word, 0},
    {u"cat", 0, 0, u"cat", Down | Word, 0},
    {u"(cat)", 0, 0, u"cat", Down | Word, 1},
    {u"cat\U0001F600", 0, 0, u"cat", Down | Word, 0},
    {u"cats", 0, 0, u"cat", Down | Word, None},
    {u"cat2", 0, 0, u"cat", Down | Word, None},
    {u"cats cat", 0, 0, u"cat", Down | Word, 5},
    {u"中文", 0, 0, u"中", Down | Word, None},
    {u"中，", 0, 0, u"中", Down | Word, 0},
    {u"中\r\n", 0, 0, u"中", Down | Word, 0},
    {u"中文 中", 3, 0, u"中", Up | Word, None},
    {u"中文 中", 4, 0, u"中", Up | Word, 3},
    // ...and one before it, in both directions.
    {u"concat ", 0, 0, u"cat", Down | Word, None},
    {u"xcat cat", 0, 0, u"cat", Down | Word, 5},
    {u"_cat", 0, 0, u"cat", Down | Word, 1},
    {u"2cat", 0, 0, u"cat", Down | Word, None},
    {u"cat concat", 10, 0, u"cat", Up | Word, 0},
    {u"文中", 0, 0, u"中", Down | Word, None},
    // Line breaks are two ordinary characters.
    {u"a\r\nb\r\ncat", 0, 0, u"cat", Down, 6},
    {u"a\r\nb\r\ncat", 9, 0, u"b\r\n", Up, 3},
};

TEST(FindInBufferTest, FindsByTheTable)
{
    for (const TBufferCase &c : BufferCases) {
        const QString text = QString::fromUtf16(c.Text);
        const QString search = QString::fromUtf16(c.Search);
        EXPECT_EQ(FindIn(text, c.SelStart, c.SelLength, search, c.Options), c.Expected)
            << "text '" << text.toStdString() << "' from " << c.SelStart << "+" << c.SelLength << " for '"
            << search.toStdString() << "' options " << c.Options;
    }
}

// The edit control searched the way the one search routine was first
// written: a copy of the whole text per search.
bool ReferenceFindInEdit(TMemo &edit, const QString &search, TFindOptions options)
{
    // An empty search or empty text finds nothing and leaves the selection as it is.
    if (search.isEmpty() || edit.GetTextLen() == 0)
        return false;
    // Copies the whole text for every search and runs the buffer search on the copy.
    const auto found = FindIn(edit.Text(), edit.SelStart(), edit.SelLength(), search, options);
    if (!found)
        return false;
    // A match selects exactly the search's length in UTF-16 units, so the next downward search
    // starts right after it.
    edit.SetSelStart(*found);
    edit.SetSelLength(int(search.size()));
    return true;
}

// Replace All as a loop of searches and selection replacements.
void ReferenceReplaceAll(TMemo &edit, const QString &find, const QString &replace, TFindOptions options)
{
    // Starts at offset 0 so the loop covers the whole text, wherever the caret was.
    edit.SetSelStart(0);
    bool found = ReferenceFindInEdit(edit, find, options);
    while (found) {
        // With case ignored, a match may differ in case from find. It is then left in place, and
        // the next search still moves past it because the selection covers it.
        if (edit.SelText() == find)
            edit.SetSelText(replace);
        found = ReferenceFindInEdit(edit, find, options);
    }
    edit.ScrollToTop();
}

// Modified is cleared after SetText so the comparison shows whether the replacement itself set it.
// SetSel takes anchor and caret, hence start plus length for the end.
void ResetMemo(TMemo &memo, const QString &text, int selStart, int selLength)
{
    memo.SetText(text);
    memo.SetModified(false);
    memo.SetSel(selStart, selStart + selLength);
}

struct TMemoState {
    QString Text;
    int SelStart;
    int SelLength;
    bool Modified;
    // The defaulted equality compares all four fields, so ASSERT_EQ catches a difference in any of
    // them.
    bool operator==(const TMemoState &) const = default;
};

TMemoState StateOf(const TMemo &memo)
{
    return {memo.Text(), memo.SelStart(), memo.SelLength(), memo.Modified()};
}

// Lets GoogleTest print both states when the comparison fails.
std::ostream &operator<<(std::ostream &out, const TMemoState &state)
{
    return out << "'" << state.Text.toStdString() << "' sel " << state.SelStart << "+" << state.SelLength
               << (state.Modified ? " modified" : "");
}

QString RandomText(std::mt19937 &random, std::initializer_list<const char16_t *> pieces, int minCount, int maxCount)
{
    // Copied into a vector for indexed access. Each piece is picked with equal chance, and a count
    // of zero gives an empty string.
    const std::vector<const char16_t *> choices(pieces);
    QString text;
    const int count = std::uniform_int_distribution<int>(minCount, maxCount)(random);
    for (int i = 0; i < count; ++i)
        text += QString::fromUtf16(choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)]);
    return text;
}

TFindOptions RandomOptions(std::mt19937 &random, TFindOptions always)
{
    TFindOptions options = always;
    // Match case and whole word are each added with an even chance, on top of the bits in always.
    for (TFindOptions option : {frMatchCase, frWholeWord})
        if (random() % 2)
            options |= option;
    return options;
}

TEST(FindInEditTest, EmptySearchOrDocumentFindsNothingAndKeepsTheSelection)
{
    TMemo memo;
    ResetMemo(memo, QStringLiteral("abc abc"), 1, 2);
    EXPECT_FALSE(FindInEdit(&memo, QString(), frDown));
    // A search for absent text also fails and keeps the selection at 1+2.
    EXPECT_FALSE(FindInEdit(&memo, QStringLiteral("x"), frDown));
    EXPECT_EQ(memo.SelStart(), 1);
    EXPECT_EQ(memo.SelLength(), 2);
    ResetMemo(memo, QString(), 0, 0);
    EXPECT_FALSE(FindInEdit(&memo, QStringLiteral("a"), frDown));
    // Searching upward in an empty document fails the same way.
    EXPECT_FALSE(FindInEdit(&memo, QStringLiteral("a"), 0));
}

TEST(FindInEditTest, SelectsSuccessiveMatchesAndIgnoresOtherOptions)
{
    TMemo memo;
    ResetMemo(memo, QStringLiteral("aaaa"), 0, 0);
    // The replace and find-next bits ride along to show that they change nothing.
    const TFindOptions options = frDown | frReplace | frReplaceAll | frFindNext;
    ASSERT_TRUE(FindInEdit(&memo, QStringLiteral("aa"), options));
    EXPECT_EQ(memo.SelStart(), 0);
    EXPECT_EQ(memo.SelLength(), 2);
    // The second search starts after the first match, so it finds 2 and the matches do not
    // overlap. The third finds nothing and keeps the last selection.
    ASSERT_TRUE(FindInEdit(&memo, QStringLiteral("aa"), options));
    EXPECT_EQ(memo.SelStart(), 2);
    EXPECT_FALSE(FindInEdit(&memo, QStringLiteral("aa"), options));
    EXPECT_EQ(memo.SelStart(), 2);
    EXPECT_EQ(memo.SelLength(), 2);
}

// The control is read in pieces: matches near and across piece boundaries,
// surrogate pairs and line breaks must give the offsets of the whole text.
TEST(FindInEditTest, AgreesWithTheBufferSearchOverALongDocument)
{
    std::mt19937 random(7);
    QString text;
    // Builds lines of random pieces, about one in eight with a cat variant, until the text passes
    // 150000 UTF-16 units.
    while (text.size() < 150000) {
        text += RandomText(random, {u"x", u"y", u" ", u"中", u"\U0001F600", u"Ä"}, 0, 90);
        if (random() % 8 == 0)
            text += RandomText(random, {u"cat", u"Cat", u"cats", u"xcat"}, 1, 1);
        text += QStringLiteral("\r\n");
    }
    TMemo memo;
    ResetMemo(memo, text, 0, 0);
    for (int i = 0; i < 400; ++i) {
        const QString search = RandomText(random, {u"cat", u"Cat", u"y\U0001F600", u"ä", u"\r\nx"}, 1, 1);
        const TFindOptions options = RandomOptions(random, random() % 2 ? frDown : 0);
        const int selStart = std::uniform_int_distribution<int>(0, int(text.size()))(random);
        const int selLength = std::uniform_int_distribution<int>(0, 3)(random);
        memo.SetSel(selStart, selStart + selLength);
        // The selection is read back from the control, so the expectation uses the positions it
        // actually holds.
        const int start = memo.SelStart();
        const int length = memo.SelLength();
        const auto expected = FindIn(text, start, length, search, options);
        ASSERT_EQ(FindInEdit(&memo, search, options), expected.has_value());
        // On a miss the selection must stay where it was.
        EXPECT_EQ(memo.SelStart(), expected.value_or(start)) << "from " << start << " for " << search.toStdString();
        EXPECT_EQ(memo.SelLength(), expected ? int(search.size()) : length);
    }
}

TEST(ReplaceAllTest, MatchesTheLoopOfSearchesAndReplacements)
{
    std::mt19937 random(11);
    TMemo fast;
    TMemo reference;
    for (int i = 0; i < 1500; ++i) {
        const QString text =
            RandomText(random, {u"a", u"A", u"b", u" ", u" ", u".", u"中", u"\r\n", u"é", u"É", u"\U0001F600"}, 0, 14);
        const QString find = RandomText(random, {u"a", u"A", u"b", u" ", u" ", u".", u"中", u"é", u"\r\n"}, 1, 2);
        const QString replace = RandomText(random, {u"a", u"b", u"A", u" ", u"中", u"_", u"."}, 0, 2);
        const TFindOptions options = RandomOptions(random, frDown | frReplaceAll);
        const int selStart = std::uniform_int_distribution<int>(0, int(text.size()))(random);
        ResetMemo(fast, text, selStart, 0);
        ResetMemo(reference, text, selStart, 0);
        // Both memos start from the same text and caret, and their whole states, modified flag
        // included, must then agree.
        ReplaceAllInEdit(&fast, find, replace, options);
        ReferenceReplaceAll(reference, find, replace, options);
        ASSERT_EQ(StateOf(fast), StateOf(reference))
            << "'" << text.toStdString() << "': '" << find.toStdString() << "' -> '" << replace.toStdString()
            << "' options " << options;
    }
}

TEST(ReplaceAllTest, WritesBackOnceWithoutUndoAndShowsTheTop)
{
    TMemo memo;
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line cat\r\n");
    ResetMemo(memo, text, 0, 0);
    // Sizes the control so that scrolling has a first visible line to report.
    memo.resize(300, 200);
    ReplaceAllInEdit(&memo, QStringLiteral("cat"), QStringLiteral("dog"), frDown | frReplaceAll);
    EXPECT_EQ(memo.Text(), QString(text).replace(QStringLiteral("cat"), QStringLiteral("dog")));
    // Each line is 10 units long. The last line starts at 2990, and its "dog" ends at 2998, where
    // the caret is left.
    EXPECT_EQ(memo.SelStart(), 299 * 10 + 8);
    EXPECT_EQ(memo.FirstVisibleLine(), 0);
    EXPECT_TRUE(memo.Modified());
    // The replacement is expected to leave no undo step behind.
    EXPECT_FALSE(memo.CanUndo());
}

} // namespace
