#pragma once

#include <QtGlobal>

class TLayout;

// Rows of the text for the vertical scroll bar under word wrap, found
// without laying out or walking every line: one row for each line and, for
// the rows a long line wraps into, a share of a row for each code unit,
// taken from the lines under evenly spaced offsets at the rows per unit the
// pieces laid out so far have shown. Without word wrap it counts lines exactly.
class TRowScale {
public:
    explicit TRowScale(const TLayout &layout) : FLayout(layout) {}

    // Takes the share of a row per code unit afresh from the sample.
    void Calibrate();
    // About how many rows come before the offset.
    qreal RowsBefore(qsizetype offset) const;
    // About where the text is after `rows` rows.
    qsizetype OffsetAfter(qreal rows) const;

private:
    const TLayout &FLayout;
    qreal FRowsPerUnit = 0;
};
