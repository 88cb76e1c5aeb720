#pragma once

#include <QFont>
#include <QTextLayout>
#include <memory>
#include <unordered_map>

class TTextBuffer;
class TLineIndex;

// A piece of a line laid out on its own. Lines are laid out in pieces of a
// few thousand code units, and only the pieces that are shown, so a very
// long line never costs more than the part of it on the screen.
struct TChunkLayout {
    qsizetype Start = 0;  // offset in the text
    qsizetype Length = 0; // code units
    QTextLayout Layout;
    int Rows = 1;
    qreal Width = 0; // without word wrap: where the next piece starts
};

// The text's geometry: lines, their pieces, and the rows a piece takes
// under word wrap. Layouts are made on demand and kept until the text, the
// font, the wrap width or the input method's preedit text changes.
class TLayout {
public:
    TLayout(const TTextBuffer &buffer, const TLineIndex &lines) : FBuffer(buffer), FLines(lines) {}

    static constexpr qsizetype ChunkLength = 4096;

    void SetFont(const QFont &font);
    const QFont &Font() const { return FFont; }
    // Wrapping at `width` pixels, or none with 0.
    void SetWrapWidth(qreal width);
    bool Wraps() const { return FWrapWidth > 0; }
    // Text being composed by an input method, shown at `offset`.
    void SetPreedit(qsizetype offset, const QString &text, const QList<QTextLayout::FormatRange> &formats);
    const QString &PreeditText() const { return FPreedit; }
    // Where the preedit text is shown; -1 when there is none.
    qsizetype PreeditOffset() const { return FPreeditOffset; }
    void Invalidate();

    int RowHeight() const { return FRowHeight; }
    // Under word wrap: the rows a code unit fills, as measured on the rows
    // that wrapped so far, or estimated from the average character width.
    qreal RowsPerUnit() const;
    qreal AverageCharWidth() const { return FAverageCharWidth; }

    int LineCount() const;
    qsizetype TextLength() const;
    int LineOf(qsizetype offset) const;
    qsizetype LineStart(int line) const;
    // The line's length without its line break.
    qsizetype LineLength(int line) const;
    int ChunkCount(int line) const;
    // The piece of the line holding the column (offset from the line start);
    // the end of the line belongs to the last piece.
    int ChunkOf(int line, qsizetype column) const;
    // Offset from the line start where piece k starts: where a row may wrap
    // in the half piece before k pieces' length, else between clusters.
    qsizetype ChunkStart(int line, int chunk) const;

    const TChunkLayout &Chunk(int line, int chunk);

private:
    void Measure();

    const TTextBuffer &FBuffer;
    const TLineIndex &FLines;
    QFont FFont;
    qreal FWrapWidth = 0;
    // Units and rows of the full rows laid out at this font and width.
    qreal FWrappedUnits = 0;
    qreal FWrappedRows = 0;
    int FRowHeight = 1;
    qreal FAverageCharWidth = 1;
    qreal FTabDistance = 8;
    qsizetype FPreeditOffset = -1;
    QString FPreedit;
    QList<QTextLayout::FormatRange> FPreeditFormats;
    std::unordered_map<quint64, std::unique_ptr<TChunkLayout>> FCache;
    mutable std::unordered_map<quint64, qsizetype> FChunkStarts;
    qsizetype FCachedUnits = 0;
};
