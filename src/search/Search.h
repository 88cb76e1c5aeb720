#pragma once

#include <QString>
#include <optional>

#include "search/FindDialog.h"

class TMemo;

// Looks for searchText in buffer (bufferLength UTF-16 code units followed by a
// NUL), relative to the selection selStart/selLength. Going down the first
// candidate is the end of the selection; going up a match must end at or
// before the selection's start. Without matchCase both sides are compared
// upper-cased, one code unit at a time. With wholeWord the code unit after a
// match, and the one before it when there is one, must be delimiters (not a
// letter or decimal digit). Returns the offset of the first match in
// candidate order.
std::optional<int> FindInBuffer(const char16_t *buffer, int bufferLength, int selStart, int selLength,
                                const QString &searchText, bool down, bool matchCase, bool wholeWord);

// Searches the edit control from its selection with frDown, frMatchCase and
// frWholeWord of options (all other members are ignored) and selects the
// match. On false the selection is left as it was.
bool FindInEdit(TMemo *edit, const QString &searchText, TFindOptions options);

// Replace All: from the start of the text, every occurrence that FindInEdit
// finds going down is replaced by replaceText when it equals findText code
// unit for code unit, and skipped otherwise; each search goes on after the
// inserted text or the skipped occurrence, and the whole-word test sees the
// text as it stands after the earlier replacements. The new text is written
// back at once as an edit that cannot be undone; the caret or selection ends
// where the last replacement or the last skipped occurrence left it, and the
// view is scrolled to the top.
void ReplaceAllInEdit(TMemo *edit, const QString &findText, const QString &replaceText, TFindOptions options);
