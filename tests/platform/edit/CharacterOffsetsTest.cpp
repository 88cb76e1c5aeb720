// Offsets as screen readers count them: code points, each line break one
// "\n", kept right by every edit, and changes told so that a reader's copy
// of the text stays equal to it.
#include <QRandomGenerator>
#include <vector>
#include <gtest/gtest.h>

#include "platform/edit/CharacterOffsets.h"

namespace {

const QString Emoji = QStringLiteral("\U0001F600");
const QString ExtensionB = QStringLiteral("\U00020000");

TEST(CharacterOffsetsTest, CountsCodePointsAndOneCharacterALineBreak)
{
    TTextDocument document;
    TCharacterOffsets offsets(document.Buffer());
    document.Replace(0, 0, QStringLiteral("a") + Emoji + QStringLiteral("b\r\n") + ExtensionB + QStringLiteral("\rc\nd"));
    // units:      a 😀😀 b \r \n 𠀀𠀀 \r c \n d
    // characters: 0 1    2 3     4    5  6 7  8
    const struct {
        qsizetype units, characters;
    } cases[] = {{0, 0}, {1, 1}, {3, 2}, {4, 3}, {6, 4}, {8, 5}, {9, 6}, {10, 7}, {11, 8}, {12, 9}};
    for (const auto &c : cases) {
        EXPECT_EQ(offsets.ToCharacters(c.units), c.characters) << c.units;
        EXPECT_EQ(offsets.ToUnits(c.characters), c.units) << c.characters;
    }
    EXPECT_EQ(offsets.CharacterCount(), 9);
    EXPECT_EQ(offsets.ToUnits(100), 12);
    EXPECT_EQ(ForScreenReaders(document.Buffer().Text()), QStringLiteral("a") + Emoji + QStringLiteral("b\n") +
                                                              ExtensionB + QStringLiteral("\nc\nd"));
}

// A text as a reader holds it: one string a character.
using TCharacters = std::vector<QString>;

TCharacters CharactersOf(const QString &units)
{
    TCharacters characters;
    for (qsizetype i = 0; i < units.size(); ++i) {
        const bool pair = units[i].isHighSurrogate() && i + 1 < units.size() && units[i + 1].isLowSurrogate();
        characters.push_back(units.mid(i, pair ? 2 : 1));
        i += pair;
    }
    return characters;
}

// A reader's copy of the text, kept by the changes it is told of.
class TReaderCopy : public ITextListener {
public:
    explicit TReaderCopy(TCharacterOffsets &offsets) : FOffsets(offsets) {}
    bool WantsTexts() const override { return true; }
    void TextChanged(const TTextChange &change) override
    {
        const TCharacterChange told = FOffsets.Describe(change);
        const TCharacters removed = CharactersOf(told.Removed);
        const TCharacters inserted = CharactersOf(told.Inserted);
        ASSERT_LE(told.Offset + qsizetype(removed.size()), qsizetype(Text.size()));
        const auto at = Text.begin() + told.Offset;
        ASSERT_EQ(TCharacters(at, at + removed.size()), removed);
        Text.insert(Text.erase(at, at + removed.size()), inserted.begin(), inserted.end());
    }
    TCharacters Text;

private:
    TCharacterOffsets &FOffsets;
};

QString RandomUnits(QRandomGenerator &random, int count)
{
    static const QString pieces[] = {"a", "中", "\r", "\n", "\r\n", Emoji, ExtensionB, QString(Emoji[0]),
                                     QString(Emoji[1])};
    QString units;
    while (units.size() < count)
        units += pieces[random.bounded(int(std::size(pieces)))];
    return units;
}

// Edits anywhere, also between the halves of a CR LF or a surrogate pair,
// small and larger than the stretch between checkpoints (a few units here,
// so that edits meet them at every place): the offsets kept up to date
// agree with offsets counted afresh, and the reader's copy with the text.
TEST(CharacterOffsetsTest, EditsKeepOffsetsAndTheReadersCopyRight)
{
    QRandomGenerator random(20261214);
    TTextDocument document;
    TCharacterOffsets offsets(document.Buffer(), 5);
    TReaderCopy reader(offsets);
    document.AddListener(&offsets);
    document.AddListener(&reader);
    document.Replace(0, 0, RandomUnits(random, 2000));
    offsets.ToCharacters(0);
    for (int edit = 0; edit < 1000; ++edit) {
        const qsizetype length = document.Length();
        const qsizetype offset = random.bounded(int(length + 1));
        const qsizetype removed = random.bounded(int(std::min<qsizetype>(length - offset, 30)) + 1) - (edit % 7 == 0);
        const int inserted = edit % 40 == 0 ? 100 : random.bounded(6);
        document.Replace(offset, std::max<qsizetype>(removed, 0), RandomUnits(random, inserted));

        TCharacterOffsets fresh(document.Buffer());
        for (int probe = 0; probe < 20; ++probe) {
            const qsizetype units = random.bounded(int(document.Length() + 1));
            ASSERT_EQ(offsets.ToCharacters(units), fresh.ToCharacters(units)) << edit << " " << units;
            const qsizetype characters = fresh.ToCharacters(units);
            ASSERT_EQ(offsets.ToUnits(characters), fresh.ToUnits(characters)) << edit << " " << characters;
        }
        ASSERT_EQ(offsets.CharacterCount(), fresh.CharacterCount()) << edit;
        if (edit % 100 == 0) // offset after offset, as the extents of a range are asked for
            for (qsizetype units = 0; units <= document.Length(); ++units)
                ASSERT_EQ(offsets.ToUnits(offsets.ToCharacters(units)), fresh.ToUnits(fresh.ToCharacters(units)));
        ASSERT_EQ(reader.Text, CharactersOf(ForScreenReaders(document.Buffer().Text()))) << edit;
    }
}

} // namespace
