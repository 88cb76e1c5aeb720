#include "platform/edit/RowScale.h"

#include <algorithm>
#include <cmath>

#include "platform/edit/Layout.h"

namespace {

// Lines sampled: enough for a fair mean, few enough for every scroll step.
constexpr int SampledLines = 64;

} // namespace

void TRowScale::Calibrate()
{
    FRowsPerUnit = 0;
    if (!FLayout.Wraps())
        return;
    const int lines = FLayout.LineCount();
    const int step = std::max(1, lines / SampledLines);
    const qreal rowsPerUnit = FLayout.RowsPerUnit();
    qreal extraRows = 0;
    qreal units = 0;
    for (int line = 0; line < lines; line += step) {
        const qsizetype length = FLayout.LineLength(line);
        extraRows += std::max<qreal>(0, std::ceil(qreal(length) * rowsPerUnit) - 1);
        units += qreal(length);
    }
    if (units > 0)
        FRowsPerUnit = extraRows / units;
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
