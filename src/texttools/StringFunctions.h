#pragma once

#include <QString>

class TMemo;

// The stateless text tool class; StringFunction is its one instance. The
// tools read the edit control afresh on every call and leave their result
// only in it. A character is one UTF-16 code unit; lines are the control's
// logical lines, read whole.
class TStringFunction {
public:
    // Replaces the selection (inserts at the caret when there is none) as one
    // undoable edit.
    void ReplaceSelText(TMemo *Edit, const QString &s) const;
    // Upper- or lower-case the selection, then select it again; with nothing
    // selected, the whole text as one undoable edit. Only ASCII letters change.
    void UpperSelText(TMemo *Edit) const;
    void LowerSelText(TMemo *Edit) const;
    // Every line through Proper, each followed by CR LF.
    void UpperFistLetter(TMemo *Memo) const;
    // Drops the lines made only of characters at or below U+0020.
    void ClearBlankLine(TMemo *Memo) const;
    // Removes every U+0020 and U+3000.
    void ClearBlankSpace(TMemo *Memo) const;
    // Remove the ASCII digits or the ASCII letters by setting the text, which
    // is not undoable, and only when something was removed.
    void ClearNum(TMemo *Memo) const;
    void ClearLetter(TMemo *Memo) const;
    // "%d    %s" with the line number from 0.
    void InsertNumber(TMemo *Memo) const;
    // Appends str to every line.
    void InsertString(TMemo *Memo, const QString &str) const;
    // Puts "//" before the selection, not undoably, and selects the result.
    void InsertComment(TMemo *Memo) const;
    // Removes from the whole text every occurrence of each line in turn, as
    // the text stands, then the spaces.
    void BatchReplaceString(TMemo *Memo) const;
    // Joins all lines with nothing between them.
    void JustOneLine(TMemo *Memo) const;
    // Joins all lines and cuts the result into lines of n characters; a blank
    // result clears the document.
    void ReLine(TMemo *Memo, int n) const;
    // Writes the text file's lines as an HTML page in the ANSI code page.
    // Raises EFOpenError or EFCreateError.
    void TextToHtml(const QString &sTextFile, const QString &sHtmlFile) const;
    // Lower-cases the ASCII letters, then upper-cases an 'a' to 'z' at the
    // start of s and behind every U+0020.
    QString Proper(const QString &s) const;
    // Characters at or above U+007F.
    int CNWordsCount(const QString &text) const;
    // Characters from U+0021 to U+007E.
    int ENWordsCount(const QString &text) const;

private:
    bool IsLowerLetter(QChar c) const;
    QChar ToUpperLetter(QChar c) const;
};

extern TStringFunction *StringFunction;

// The unit's start and end: the instance exists from program start, before
// the main window, to program end, after the message loop.
void CreateStringFunction();
void FreeStringFunction();

// The text's lines wrapped in a minimal page: "<html>", "<body>", each line
// followed by "<br>", "</body>", "</html>", every one ending in CR LF. The
// lines are not escaped.
QString HtmlPage(const QString &text);
