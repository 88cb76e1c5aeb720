#pragma once

// Screen readers count characters (code points) and read a line break as one
// "\n", as Qt's and GTK's own text widgets show their text; the control
// counts UTF-16 units and keeps CR LF. This maps offsets between the two.
//
// A unit that does not start a character is the LF of a CR LF or the low half
// of a surrogate pair. Checkpoints every few thousand units hold how many
// characters start before them, so a mapping is a binary search and a count
// over at most one stretch between checkpoints, whatever the document's size.
// An edit recounts the stretches it touches and shifts the checkpoints after
// it. The checkpoints are made when first asked for and forgotten when no
// screen reader listens, so a document nobody reads aloud pays nothing.

#include <QString>
#include <QStringView>
#include <vector>

#include "platform/edit/TextDocument.h"

// A change as screen readers are told of it: an offset in characters and
// the texts removed and put there.
struct TCharacterChange {
    qsizetype Offset = 0;
    QString Removed;
    QString Inserted;
};

class TCharacterOffsets : public ITextListener {
public:
    // A mapping counts at most `spacing` units.
    explicit TCharacterOffsets(const TTextBuffer &buffer, qsizetype spacing = 4096)
        : FBuffer(buffer), FSpacing(spacing)
    {
    }

    // The number of characters before the unit offset (within the text).
    qsizetype ToCharacters(qsizetype units);
    // The unit offset where the character at the offset starts; the text's
    // length for an offset at or past its end.
    qsizetype ToUnits(qsizetype characters);
    qsizetype CharacterCount() { return ToCharacters(FBuffer.Length()); }

    void TextChanged(const TTextChange &change) override;
    // Drops the checkpoints until next asked for.
    void Forget()
    {
        std::vector<TCheckpoint>().swap(FCheckpoints);
        FLast = {};
    }
    // The change just made (with its texts), as screen readers count it;
    // after TextChanged.
    TCharacterChange Describe(const TTextChange &change);

    // Whether the unit at the offset continues the character before it.
    static bool Continues(QChar previous, QChar unit);

private:
    struct TCheckpoint {
        qsizetype Units = 0;
        qsizetype Characters = 0;
    };

    bool Continues(qsizetype offset) const;
    // The characters that start in [from, to).
    qsizetype CountCharacters(qsizetype from, qsizetype to) const;
    // Sets checkpoints from `from` (one already) up to `to`, and gives the
    // characters up to `to`.
    qsizetype PlaceCheckpoints(TCheckpoint from, qsizetype to, std::vector<TCheckpoint> &into) const;
    void EnsureBuilt();
    // The last checkpoint at or before the unit offset.
    std::vector<TCheckpoint>::const_iterator CheckpointBefore(qsizetype units) const;
    // The checkpoint or the last offset mapped, whichever is nearer below
    // both offsets: a screen reader asking offset after offset (the extents
    // of a range) costs a unit or two each.
    TCheckpoint NearestBefore(TCheckpoint checkpoint, qsizetype units, qsizetype characters) const;

    const TTextBuffer &FBuffer;
    const qsizetype FSpacing;
    // Ascending; the first is {0, 0}. Empty until first asked for.
    std::vector<TCheckpoint> FCheckpoints;
    // The offsets last mapped, until the text changes.
    TCheckpoint FLast;
};

// The units as screen readers are given them: each CR LF and lone CR becomes
// one "\n". Units without a CR come back shared, not copied.
QString ForScreenReaders(const QString &units);
