// Grapheme clusters and the places where layout pieces end, on the text
// buffer alone: what the user sees as one character, and rows that wrap only
// where the text allows.
#include <QFont>
#include <gtest/gtest.h>

#include "platform/edit/Boundaries.h"
#include "platform/edit/Layout.h"
#include "platform/edit/LineIndex.h"
#include "platform/edit/TextBuffer.h"

namespace {

// Builds a QString from a UTF-32 literal, so characters beyond the BMP become surrogate pairs. For
// example, U"\U0001F600" yields two UTF-16 units, and the offsets in the cases below count those
// units.
QString U(const char32_t *text)
{
    return QString::fromUcs4(text);
}

// A buffer filled through Assign when constructed, so each case is one line.
struct TBufferOf : TTextBuffer {
    explicit TBufferOf(const QString &text) { Assign(text); }
};

// Offsets are in UTF-16 units. For the skin tone case: 'a' is at 0, the thumbs-up at 1 and 2, the
// tone modifier at 3 and 4, and 'b' at 5. Offset 3, inside the cluster, therefore gives start 1
// and end 5.
TEST(EditBoundariesTest, ClustersAreWhatTheUserSeesAsOneCharacter)
{
    struct Case {
        const char *what;
        QString text;
        qsizetype offset; // inside or at the start of the cluster tested
        qsizetype start;
        qsizetype end;
    } cases[] = {
        {"e and a combining acute", U(U"xe\u0301y"), 2, 1, 3},
        {"two flags", U(U"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"), 5, 4, 8},
        {"a skin tone", U(U"a\U0001F44D\U0001F3FDb"), 3, 1, 5},
        {"a ZWJ family", U(U"a\U0001F468\u200D\U0001F469\u200D\U0001F467b"), 4, 1, 9},
        // Qt puts boundaries inside the pairs of a family behind Thai and a
        // joiner; a pair stays whole.
        {"a family behind Thai and a joiner", U(U"\u0E01\u200D\U0001F468\u200D\U0001F469"), 3, 2, 4},
        {"Thai with a vowel above", U(U"\u0E01\u0E34\u0E02"), 1, 0, 2},
        {"Thai with sara am", U(U"\u0E19\u0E33"), 1, 0, 2},
        {"Hangul jamo", U(U"\u1100\u1161\u11A8\u1100"), 2, 0, 3},
        {"CR LF", U(U"a\r\nb"), 2, 1, 3},
        {"a surrogate pair", U(U"\U0001F600"), 1, 0, 2},
        {"a plain letter", U(U"abc"), 1, 1, 2},
    };
    for (const Case &c : cases) {
        const TBufferOf buffer(c.text);
        EXPECT_EQ(ClusterStart(buffer, c.offset), c.start) << c.what;
        // An offset already on a cluster boundary is its own end. From inside a cluster,
        // ClusterEnd moves forward to where the cluster ends.
        EXPECT_EQ(ClusterEnd(buffer, c.offset), c.offset == c.start ? c.start : c.end) << c.what;
        EXPECT_EQ(NextCluster(buffer, c.start), c.end) << c.what;
        EXPECT_EQ(PreviousCluster(buffer, c.end), c.start) << c.what;
        EXPECT_EQ(NextCluster(buffer, c.offset), c.end) << c.what;
    }
}

TEST(EditBoundariesTest, ClusterStepsStopAtTheEndsOfTheText)
{
    // "e" with a combining acute is one cluster of two units. Stepping forward from 2 or back from
    // 0 stays put instead of leaving the text.
    const TBufferOf buffer(U(U"e\u0301"));
    EXPECT_EQ(NextCluster(buffer, 2), 2);
    EXPECT_EQ(PreviousCluster(buffer, 0), 0);
    // Longer than any window: stepped through by code points.
    const TBufferOf marks(QStringLiteral("e") + QString(1000, QChar(0x301)));
    // One "e" and a thousand marks form a cluster of 1001 units. From 500 the step goes to 501,
    // one code point on, rather than to the cluster's end.
    EXPECT_EQ(NextCluster(marks, 500), 501);
}

// Layout is declared after Buffer and Lines because members are built in declaration order and it
// refers to both. The constructor fills the buffer, builds the index from it, then sets font and
// wrap width before any layout query.
struct TLaidOut {
    TTextBuffer Buffer;
    TLineIndex Lines;
    TLayout Layout{Buffer, Lines};

    TLaidOut(const QString &text, qreal wrapWidth)
    {
        Buffer.Assign(text);
        Lines.Build(Buffer.View());
        Layout.SetFont(QFont());
        Layout.SetWrapWidth(wrapWidth);
    }
};

// Each text is one long line that must split into at least three pieces. At every piece start,
// starts rise strictly, ChunkOf puts the start in its piece and the unit before in the previous
// one, and the start is a cluster boundary.
TEST(EditBoundariesTest, PiecesOfALongLineEndWhereARowMayWrap)
{
    struct Case {
        const char *what;
        QString text;
        // Whether the unit before a piece's start must be a space.
        bool afterSpace;
    } cases[] = {
        {"words", QStringLiteral("word ").repeated(3000), true},
        {"words of different lengths", QStringLiteral("a bb ccc dddd eeeee ").repeated(800), true},
        {"Chinese", QStringLiteral("中文，测试。").repeated(2000), false},
        {"no break anywhere", QStringLiteral("e\u0301").repeated(6000), false},
    };
    for (const Case &c : cases) {
        TLaidOut text(c.text, 0);
        const TTextBuffer &buffer = text.Buffer;
        const int chunks = text.Layout.ChunkCount(0);
        ASSERT_GE(chunks, 3) << c.what;
        qsizetype previous = 0;
        for (int chunk = 1; chunk < chunks; ++chunk) {
            const qsizetype start = text.Layout.ChunkStart(0, chunk);
            EXPECT_GT(start, previous) << c.what;
            EXPECT_EQ(text.Layout.ChunkOf(0, start), chunk) << c.what;
            EXPECT_EQ(text.Layout.ChunkOf(0, start - 1), chunk - 1) << c.what;
            // With no break opportunity at all, pieces must still end between clusters, never
            // between an "e" and its combining mark.
            EXPECT_EQ(ClusterStart(buffer, start), start) << c.what << " piece " << chunk;
            if (c.afterSpace)
                EXPECT_EQ(buffer.At(start - 1), u' ') << c.what << " piece " << chunk;
            // No break before a closing punctuation mark.
            EXPECT_NE(buffer.At(start), u'，') << c.what;
            EXPECT_NE(buffer.At(start), u'。') << c.what;
            previous = start;
        }
    }
}

// At width 250 the rows wrap. The first row of piece 0 begins the text and is skipped; every other
// row, the first row of each later piece included, must begin just after a space.
TEST(EditBoundariesTest, WrappedRowsOfWordsStartAfterASpaceAlsoAtPieceEnds)
{
    TLaidOut text(QStringLiteral("word ").repeated(3000), 250);
    for (int chunk = 0; chunk < text.Layout.ChunkCount(0); ++chunk) {
        const TChunkLayout &piece = text.Layout.Chunk(0, chunk);
        for (int row = chunk == 0 ? 1 : 0; row < piece.Rows; ++row) {
            // textStart is relative to the piece's own layout, so piece.Start is added to get a
            // buffer offset.
            const qsizetype start = piece.Start + piece.Layout.lineAt(row).textStart();
            EXPECT_EQ(text.Buffer.At(start - 1), u' ') << "piece " << chunk << " row " << row;
        }
    }
}

} // namespace
