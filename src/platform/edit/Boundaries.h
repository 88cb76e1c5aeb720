#pragma once

#include <QtGlobal>

class TTextBuffer;

// Where the text may be divided: between grapheme clusters (what the user
// sees as one character) and where a row may wrap. Both are found in a
// bounded window of text around the offset, so they cost the same in a short
// line and in a line of many megabytes.

// The cluster boundary after the offset (at most the text's length) and the
// one before it (at least 0). A cluster longer than the window is stepped
// through by code points.
qsizetype NextCluster(const TTextBuffer &buffer, qsizetype offset);
qsizetype PreviousCluster(const TTextBuffer &buffer, qsizetype offset);
// The start and the end of the cluster holding the offset; the offset
// itself when it lies between clusters.
qsizetype ClusterStart(const TTextBuffer &buffer, qsizetype offset);
qsizetype ClusterEnd(const TTextBuffer &buffer, qsizetype offset);

// The last place after `limit` and at most `offset` where a row may wrap;
// -1 when there is none.
qsizetype LastBreakOpportunity(const TTextBuffer &buffer, qsizetype limit, qsizetype offset);
