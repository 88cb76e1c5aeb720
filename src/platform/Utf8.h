#pragma once

#include <QtGlobal>

// Length of the valid UTF-8 sequence at p (at most n bytes), or 0. Overlong
// forms and encoded surrogates are invalid.
int ValidUtf8SequenceLength(const unsigned char *p, qsizetype n);
