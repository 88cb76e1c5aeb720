#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <Qsci/qsciscintilla.h>
#include <functional>

#include "platform/Font.h"
#include "platform/TextCodec.h"

class QObject;
using TObject = QObject;

// Shift state of key and mouse events: Shift, Ctrl and Alt only.
enum TShiftFlag : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = unsigned;

enum TScrollStyle { ssVertical, ssBoth };

class TMemo;

// The edit control's content as lines. Lines are logical lines (never display
// rows under word wrap) and are read whole.
class TMemoLines {
public:
    explicit TMemoLines(TMemo &memo) : FMemo(memo) {}

    // The number of lines, not counting a last line that is empty.
    int Count() const;
    // Line i without its line break.
    QString operator[](int i) const;
    // The whole content exactly as held (same as TMemo::Text).
    QString Text() const;

    // Loads a text file: encoding by signature, line breaks made CR LF, the
    // undo history emptied. Raises EFOpenError or EOutOfResources and then
    // leaves the control as it was.
    void LoadFromFile(const QString &path);
    // Writes the content exactly, in the document encoding and line breaks,
    // atomically.
    void SaveToFile(const QString &path);
    void Clear();

    // The encoding of the last file loaded; the ANSI code page before any.
    const TEncoding &Encoding() const { return FEncoding; }
    void SetEncoding(const TEncoding &encoding) { FEncoding = encoding; }
    // The line breaks of the last file loaded, written by every save.
    TLineBreaks LineBreaks() const { return FLineBreaks; }
    void SetLineBreaks(TLineBreaks lineBreaks) { FLineBreaks = lineBreaks; }
    // The file last loaded or saved, as it was then.
    const TFileIdentity &File() const { return FFile; }
    // Whether the last load replaced bytes it could not decode.
    bool LastLoadHadSubstitutes() const { return FLastLoadHadSubstitutes; }

private:
    TMemo &FMemo;
    TEncoding FEncoding;
    TLineBreaks FLineBreaks = TLineBreaks::CrLf;
    TFileIdentity FFile;
    bool FLastLoadHadSubstitutes = false;
    friend class TMemo;
};

// The multi-line edit control, over QScintilla. Offsets and lengths are UTF-16
// code units from 0 with a line break counting two (CR LF); an offset between
// the halves of a surrogate pair means the start of the pair.
class TMemo : public QsciScintilla {
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);

    TMemoLines Lines{*this};

    QString Text() const;
    // The content as the control holds it, UTF-8; valid until the next change.
    QByteArrayView Utf8View() const;
    // Replaces everything; not undoable, so the undo history is emptied. Skipped
    // when the text is equal; marks the control modified when it changed.
    void SetText(const QString &text);
    int GetTextLen() const;
    // The code units from offset to offset + length, clipped to the text;
    // reads only that range, so a search can walk the text piece by piece.
    QString TextUnits(int offset, int length) const;

    int SelStart() const;
    void SetSelStart(int offset);   // collapses the selection to a caret there
    int SelLength() const;
    void SetSelLength(int length);  // extends from SelStart, scrolls the caret into view
    QString SelText() const;
    void SetSelText(const QString &text); // replacement without undo
    void SelectAll();
    // Line and column (Y, X) of the selection start, both from 0.
    QPoint CaretPos() const;

    bool Modified() const { return FModified; }
    void SetModified(bool modified);
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);
    bool WordWrap() const;
    void SetWordWrap(bool wrap);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle style);
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &font);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool hide);

    // The control's requests.
    void Undo();
    void Redo();
    void undo() override;
    void redo() override;
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection(); // nothing when nothing is selected
    // Selects from start to end; end -1 means the end of the text.
    void SetSel(int start, int end);
    // Offset of the first character of a line; -1 past the last line.
    int LineIndex(int line) const;
    // Length of the line holding the offset, without its line break.
    int LineLength(int offset) const;
    // Line holding the offset.
    int LineFromChar(int offset) const;
    void ScrollToTop();
    // Replaces the selection (inserts at the caret when there is none) and
    // leaves the caret after the new text. With canUndo the replacement is one
    // undo step; without, it cannot be undone and empties the undo history.
    void ReplaceSel(const QString &text, bool canUndo);

    // Events for the window's handlers. KeyPress gets one UTF-16 code unit by
    // reference; setting it to 0 swallows the key.
    std::function<void(TObject *, quint16 &, TShiftState)> OnKeyDown;
    std::function<void(TObject *, char16_t &)> OnKeyPress;
    std::function<void(TObject *, quint16 &, TShiftState)> OnKeyUp;
    std::function<void(TObject *, Qt::MouseButton, TShiftState, int, int)> OnMouseUp;
    // Local files dropped on the control, handed to the window.
    std::function<void(const QStringList &)> OnDropFiles;

    // The largest text the control holds, in UTF-16 code units.
    static constexpr qsizetype Capacity = 0x7FFFFFF0;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TMemoLines;
    long Send(unsigned msg, unsigned long wParam = 0, long lParam = 0) const;
    long Send(unsigned msg, unsigned long wParam, const char *lParam) const;
    // UTF-16 offset <-> byte position of the component.
    long PositionOf(int offset) const;
    int OffsetOf(long position) const;
    long SelectionStartPosition() const;
    long SelectionEndPosition() const;
    QString TextRange(long start, long end) const;
    // Replaces the whole content without undo, leaving the modified flag to
    // the caller.
    void ReplaceAll(const QByteArray &utf8);
    void RestrictKeysToPlainEditing();

    bool FModified = false;
    bool FHideSelection = true;
    TScrollStyle FScrollBars = ssVertical;
    TFont FFont;
};
