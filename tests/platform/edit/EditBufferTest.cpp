// The text buffer and its line index against a plain string, through random
// edits of every size and place; a text lent out.
#include <functional>
#include <gtest/gtest.h>
#include <random>

#include "platform/edit/LineIndex.h"
#include "platform/edit/TextBuffer.h"

namespace {

// Line starts by the rule the index keeps: behind LF, and behind a CR that
// no LF follows.
std::vector<qsizetype> StartsOf(const QString &text)
{
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')))
            starts.push_back(i + 1);
    return starts;
}

QString RandomPiece(std::mt19937 &random, int maxLength)
{
    // CR and LF appear separately so edits split and join CR LF pairs. The two surrogate halves
    // are separate units, so pairs form and lone halves occur at random.
    static const char16_t units[] = {u'a', u'b', u' ', u'\r', u'\n', u'中', 0xD83D, 0xDE00};
    QString piece;
    for (int n = std::uniform_int_distribution<int>(0, maxLength)(random); n > 0; --n)
        piece += QChar(units[std::uniform_int_distribution<size_t>(0, std::size(units) - 1)(random)]);
    return piece;
}

// Checks the line count, each start, and for every offset the line of the last start not beyond
// it. With starts 0, 3 and 5, upper_bound on offset 4 points at 5, so the expected line is 2 minus
// 1, which is 1.
void ExpectIndexOf(const TLineIndex &index, const QString &text)
{
    const std::vector<qsizetype> starts = StartsOf(text);
    ASSERT_EQ(index.Count(), int(starts.size()));
    for (int line = 0; line < index.Count(); ++line)
        ASSERT_EQ(index.Start(line), starts[size_t(line)]) << line;
    for (qsizetype offset = 0; offset <= text.size(); ++offset) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
        ASSERT_EQ(index.LineOf(offset), int(after - starts.begin()) - 1) << offset;
    }
}

// Forty seeds with 200 edits each compare buffer and index to a plain QString. Every tenth edit
// inserts up to 5000 units, so large insertions are mixed with small ones.
TEST(EditBufferTest, EditsKeepTextAndLineIndexExact)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        QString reference = RandomPiece(random, 200);
        TTextBuffer buffer;
        buffer.Assign(reference);
        TLineIndex index;
        index.Build(buffer.View());
        for (int edit = 0; edit < 200; ++edit) {
            const qsizetype offset = std::uniform_int_distribution<qsizetype>(0, reference.size())(random);
            const qsizetype removed = std::uniform_int_distribution<qsizetype>(0, std::min<qsizetype>(reference.size() - offset, 8))(random);
            const QString inserted = RandomPiece(random, edit % 10 == 0 ? 5000 : 6);
            reference.replace(offset, removed, inserted);
            buffer.Replace(offset, removed, inserted);
            // The index is updated after the buffer has the new text, from the edit's offset,
            // removed count and inserted length; it is given the buffer to read the changed lines
            // from.
            index.Update(buffer, offset, removed, inserted.size());
            ASSERT_EQ(buffer.Length(), reference.size());
            const qsizetype from = std::uniform_int_distribution<qsizetype>(0, reference.size())(random);
            // Reading a tail from a random point checks the text on both sides of wherever the
            // last edit left it.
            ASSERT_EQ(buffer.Read(from, reference.size() - from), reference.mid(from)) << seed << " " << edit;
            ASSERT_NO_FATAL_FAILURE(ExpectIndexOf(index, reference)) << seed << " " << edit;
        }
        EXPECT_EQ(buffer.View(), reference);
        // Release hands over the whole text and leaves the buffer empty, hence the length of 0.
        EXPECT_EQ(buffer.Release(), reference);
        EXPECT_EQ(buffer.Length(), 0);
    }
}

// A text lent out is told of before anything changes or moves it, while the
// lent view still holds the text, and once; reading tells nothing.
TEST(EditBufferTest, ALenderIsToldOnceBeforeTheTextChangesOrMoves)
{
    const QString text = QStringLiteral("first line\r\nsecond");
    struct Case {
        const char *what;
        std::function<void(TTextBuffer &)> act;
        bool tells;
    } cases[] = {
        {"reading", [](TTextBuffer &b) { (void)b.Read(2, 5); (void)b.View(); (void)b.Text(); }, false},
        {"typing", [](TTextBuffer &b) { b.Replace(3, 0, u"x"); }, true},
        {"deleting", [](TTextBuffer &b) { b.Replace(0, 4, u""); }, true},
        {"a new text", [](TTextBuffer &b) { b.Assign(QStringLiteral("new")); }, true},
        {"the text given away", [](TTextBuffer &b) { (void)b.Release(); }, true},
        {"the loan ended first", [](TTextBuffer &b) { b.EndLoan(); b.Replace(0, 1, u"y"); }, false},
    };
    for (const Case &c : cases) {
        TTextBuffer buffer;
        buffer.Assign(text);
        int told = 0;
        QStringView lent;
        // lent takes the returned view before anything can change the text. The callback compares
        // it with the original text, which shows the view still holds the old text when the lender
        // is told.
        lent = buffer.Lend([&] {
            ++told;
            EXPECT_EQ(lent, text) << c.what;
        });
        c.act(buffer);
        // Cases that tell get a second change afterwards, so a count of exactly 1 shows the lender
        // is told only once.
        if (c.tells)
            buffer.Replace(0, 0, u"again");
        EXPECT_EQ(told, c.tells ? 1 : 0) << c.what;
    }
    // The gap moved away from the end, then the whole text viewed again.
    TTextBuffer buffer;
    buffer.Assign(text);
    // Inserting at 1 moves the gap away from the end. Lend must still give back the whole text in
    // one view, and a later View alone must not tell the lender.
    buffer.Replace(1, 0, u"z");
    int told = 0;
    const QStringView lent = buffer.Lend([&] { ++told; });
    EXPECT_EQ(lent, QStringLiteral("fzirst line\r\nsecond"));
    (void)buffer.View();
    EXPECT_EQ(told, 0);
    {
        // A buffer destroyed while its text is lent also tells the lender, once, raising the count
        // from 0 to 1.
        TTextBuffer going;
        going.Assign(text);
        (void)going.Lend([&] { ++told; });
    }
    EXPECT_EQ(told, 1);
}

} // namespace
