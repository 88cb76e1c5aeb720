#pragma once

#include <QtGlobal>

class TTextBuffer;

// Words in scripts written without spaces (Chinese, Japanese, Thai, Lao,
// Khmer, Burmese) are found with ICU's word break iterator and its
// dictionaries: "春眠不觉晓" is 春眠 | 不觉 | 晓. The iterator sees a window
// of a few hundred units around the offset only, so a step costs the same in
// any line. Elsewhere these find nothing, and words stay runs of letters,
// digits and '_' (platform/edit/Input.h).

// The first place after the offset where the dictionary ends a word; -1
// when there is none in the window.
qsizetype DictionaryBreakAfter(const TTextBuffer &buffer, qsizetype offset);
// The last place before the offset where the dictionary starts a word; -1
// when there is none in the window.
qsizetype DictionaryBreakBefore(const TTextBuffer &buffer, qsizetype offset);
