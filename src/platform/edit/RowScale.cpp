#include "platform/edit/RowScale.h"

#include <algorithm>
#include <cmath>

#include "platform/edit/Layout.h"

namespace {

// Offsets sampled: enough for a fair mean, few enough for every scroll step.
constexpr int SampledOffsets = 64;

} // namespace

void TRowScale::Calibrate()
{
    FRowsPerUnit = 0;
    const qsizetype length = FLayout.TextLength();
    if (!FLayout.Wraps() || length == 0)
        return;
    // The lines under evenly spaced offsets: a line is met as often as it
    // is long, so the few long lines that hold most rows are met however
    // many short lines there are, and each stands for the units it holds.
    const qreal rowsPerUnit = FLayout.RowsPerUnit();
    qreal sum = 0;
    for (int sample = 0; sample < SampledOffsets; ++sample) {
        const int line = FLayout.LineOf(qsizetype((sample + 0.5) * qreal(length) / SampledOffsets));
        const qsizetype units = FLayout.LineLength(line);
        if (units > 0)
            sum += std::max<qreal>(0, std::ceil(qreal(units) * rowsPerUnit) - 1) / qreal(units);
    }
    FRowsPerUnit = sum / SampledOffsets;
}

qreal TRowScale::RowsBefore(qsizetype offset) const
{
    return FLayout.LineOf(offset) + FRowsPerUnit * qreal(offset);
}

qsizetype TRowScale::OffsetAfter(qreal rows) const
{
    // The last line starting at most `rows` rows in, then into it.
    int low = 0;
    int high = FLayout.LineCount() - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (RowsBefore(FLayout.LineStart(middle)) <= rows)
            low = middle;
        else
            high = middle - 1;
    }
    const qsizetype start = FLayout.LineStart(low);
    if (FRowsPerUnit <= 0)
        return start;
    const qreal into = (rows - RowsBefore(start)) / FRowsPerUnit;
    return start + std::clamp<qsizetype>(qsizetype(into), 0, FLayout.LineLength(low));
}
