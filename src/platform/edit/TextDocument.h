#pragma once

// The text's state in one object: the buffer, its line index, the undo
// history and the count of line lengths. Every change goes through one call
// here, which brings all of them up to date and then tells the listeners
// once (the view, screen readers, the recovery record), as an editing
// component's document tells its views. A typed character walks down from
// the widget to here and never back up; nothing here knows of widgets.

#include <QString>
#include <QStringView>
#include <functional>
#include <map>
#include <vector>

#include "platform/edit/LineIndex.h"
#include "platform/edit/TextBuffer.h"
#include "platform/edit/UndoStack.h"

// One change, as listeners are told of it after it is made.
struct TTextChange {
    qsizetype Offset = 0;
    qsizetype Removed = 0; // units removed at Offset
    QStringView Inserted;  // the units put there; valid during the call
    // Only when a listener wants them (WantsTexts): the text removed, and
    // for a change of the whole text the new text, shared, not copied.
    QString RemovedText;
    QString InsertedText;
};

class ITextListener {
public:
    virtual ~ITextListener() = default;
    // Whether the next change should carry its texts: reading what a small
    // edit removes costs a copy, so it is read only when somebody asks.
    virtual bool WantsTexts() const { return false; }
    // Before a change, while the text is still as it was.
    virtual void TextChanging() {}
    virtual void TextChanged(const TTextChange &change) = 0;
};

class TTextDocument {
public:
    TTextDocument();

    const TTextBuffer &Buffer() const { return FBuffer; }
    const TLineIndex &Lines() const { return FLines; }
    TUndoStack &Undo() { return FUndo; }
    const TUndoStack &Undo() const { return FUndo; }
    qsizetype Length() const { return FBuffer.Length(); }
    // The whole text as one contiguous view, valid until the next change.
    QStringView View() { return FBuffer.View(); }
    // The same for another thread (see TTextBuffer::Lend).
    QStringView Lend(std::function<void()> beforeChange) { return FBuffer.Lend(std::move(beforeChange)); }
    void EndLoan() { FBuffer.EndLoan(); }

    // Listeners are told in the order they were added.
    void AddListener(ITextListener *listener);
    void RemoveListener(ITextListener *listener);

    // Replaces the units from offset to offset + removed by text.
    void Replace(qsizetype offset, qsizetype removed, QStringView text);
    // Replaces the whole text by one taken over, with its line index when
    // the caller has built it already. The old text is handed back without
    // a copy when keepOld is set or a listener wants it; else it goes.
    QString ReplaceWhole(QString text, TLineIndex *lines = nullptr, bool keepOld = false);
    // Replaces the units from `from` to `to` and gives back the text they
    // held; the whole text is handed over, not copied (for the undo history).
    QString Exchange(qsizetype from, qsizetype to, QString text);

    // The length of the longest line: counted once after the whole text
    // changed, then kept up to date by every edit for the lines it touches.
    qsizetype LongestLineLength();

private:
    bool ListenersWantTexts() const;
    void TellChanging();
    void TellChanged(const TTextChange &change);
    // Counts lines `first` to `last` into the line lengths (direction 1) or
    // out of them (-1).
    void CountLineLengths(int first, int last, int direction);

    TTextBuffer FBuffer;
    TLineIndex FLines;
    TUndoStack FUndo;
    // How many lines have each length, so that the longest line is known
    // after an edit without measuring every line.
    std::map<qsizetype, qsizetype> FLineLengths;
    bool FLineLengthsKnown = false;
    std::vector<ITextListener *> FListeners;
};
