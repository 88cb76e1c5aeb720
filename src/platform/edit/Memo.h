#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QAbstractScrollArea>
#include <QClipboard>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/widgets/Font.h"
#include "platform/files/DecodedText.h"
#include "platform/edit/Accessible.h"
#include "platform/edit/AccessibleText.h"
#include "platform/edit/CharacterOffsets.h"
#include "platform/edit/Input.h"
#include "platform/edit/Layout.h"
#include "platform/edit/TextDocument.h"
#include "platform/edit/View.h"

class QObject;
using TObject = QObject;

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
    // leaves the control as it was. (Defined with the files it reads.)
    void LoadFromFile(const QString &path);
    // Loads a text file in the encoding the user chose, without guessing;
    // a signature at its start still names its encoding.
    void LoadFromFileIn(const QString &path, const TEncoding &encoding);
    // Writes the content exactly, in the document encoding and line breaks,
    // kept bytes as asked, atomically. (Defined with the files it writes.)
    void SaveToFile(const QString &path, TKeptBytes keptBytes = TKeptBytes::AsBytes);
    // Reads the document's file again after another program changed it, in
    // the document's encoding (ReadTextFileIn) with its line breaks kept. The
    // caret stays on its line and column, the view on its first line. With
    // keepUndo the old text goes into one undo step, else the undo history
    // is emptied as by a load. Raises as LoadFromFile and then leaves the
    // control as it was. (Defined with the files it reads.)
    void ReloadFromFile(const QString &path, bool keepUndo);
    // Takes over a file's decoded text as the whole content, not undoable.
    void Adopt(TDecodedFile file);
    // Takes over a new decoded text of the same file, as ReloadFromFile.
    void AdoptInPlace(TDecodedFile file, bool keepUndo);
    void Clear();

    // The encoding of the last file loaded; the ANSI code page before any.
    const TEncoding &Encoding() const { return FEncoding; }
    void SetEncoding(const TEncoding &encoding) { FEncoding = encoding; }
    // The line breaks of the last file loaded, written by every save.
    TLineBreaks LineBreaks() const { return FLineBreaks; }
    void SetLineBreaks(TLineBreaks lineBreaks) { FLineBreaks = lineBreaks; }
    // The file last loaded or saved, as it was then.
    const TFileIdentity &File() const { return FFile; }
    void SetFile(const TFileIdentity &file) { FFile = file; }
    // How many bytes of the last file loaded did not decode; they are kept
    // as escapes and saved as they were.
    qsizetype LastLoadUndecodableBytes() const { return FLastLoadUndecodableBytes; }
    // The encoding whose bytes the text's escapes are: the last load's that
    // kept any; none without such a load and after Clear. A recovered text
    // is given its document's.
    const std::optional<TEncoding> &KeptBytesEncoding() const { return FKeptBytesEncoding; }
    void SetKeptBytesEncoding(const std::optional<TEncoding> &encoding);
    // Whether the user let them be written as U+FFFD, so that every later
    // save writes them so; until the next load that keeps bytes.
    bool KeptBytesGivenUp() const { return FKeptBytesGivenUp; }
    void GiveUpKeptBytes() { FKeptBytesGivenUp = true; }
    // The CRC-32 of the text last loaded, taken while it was read.
    quint32 LastLoadTextCrc() const { return FLastLoadTextCrc; }

private:
    TMemo &FMemo;
    TEncoding FEncoding;
    TLineBreaks FLineBreaks = TLineBreaks::CrLf;
    TFileIdentity FFile;
    qsizetype FLastLoadUndecodableBytes = 0;
    std::optional<TEncoding> FKeptBytesEncoding;
    bool FKeptBytesGivenUp = false;
    quint32 FLastLoadTextCrc = 0;
    friend class TMemo;
};

// The multi-line edit control (its parts are in platform/edit). Offsets and
// lengths are UTF-16 code units from 0 with a line break counting two
// (CR LF); an offset between the halves of a surrogate pair means the start
// of the pair.
class TMemo : public QAbstractScrollArea, public IAccessibleText, private ITextListener {
    Q_OBJECT
    friend class TTextBuild;

public:
    explicit TMemo(QWidget *parent = nullptr);
    ~TMemo() override;

    TMemoLines Lines{*this};

    QString Text() const;
    // The whole content as one contiguous view, for writing it out; valid
    // until the next change.
    QStringView TextView();
    // The same view, for another thread to read until beforeChange is
    // called: once, before the text next changes or moves.
    QStringView LendText(std::function<void()> beforeChange) { return FDocument.Lend(std::move(beforeChange)); }
    void EndTextLoan() { FDocument.EndLoan(); }
    // Replaces everything; not undoable, so the undo history is emptied. Skipped
    // when the text is equal; marks the control modified when it changed.
    void SetText(const QString &text);
    int GetTextLen() const override;
    // The code units from offset to offset + length, clipped to the text;
    // reads only that range, so a search can walk the text piece by piece.
    QString TextUnits(int offset, int length) const override;
    // The same into units, whose memory is reused when it is its own.
    void TextUnits(int offset, int length, QString &units) const;

    int SelStart() const override;
    void SetSelStart(int offset) override; // collapses the selection to a caret there
    int SelLength() const override;
    void SetSelLength(int length);  // extends from SelStart, scrolls the caret into view
    QString SelText() const;
    void SetSelText(const QString &text); // replacement without undo
    void SelectAll();
    // Line and column (Y, X) of the selection start, both from 0.
    QPoint CaretPos() const;

    bool Modified() const { return FModified; }
    void SetModified(bool modified);
    bool ReadOnly() const override { return FReadOnly; }
    void SetReadOnly(bool readOnly);
    bool WordWrap() const { return FView.WordWrap(); }
    void SetWordWrap(bool wrap);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle style);
    const TFont &Font() const { return FFont; }
    void SetFont(const TFont &font);
    // The size in points the text is shown in: the font's, or another one
    // while zoomed, when the font (stored and printed) stays as it is.
    // Setting the font shows its own size again. The caret stays in view.
    int ShownSize() const { return FShownSize; }
    void SetShownSize(int points);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool hide);
    bool CanUndo() const { return FUndo.CanUndo(); }
    // Commits the input method's composition where it is shown, so that what
    // was typed counts before the document is asked about or closed.
    void EndComposition();
    // The logical line shown at the top.
    int FirstVisibleLine() const { return FView.Top().Line; }

    // The control's requests.
    void Undo();
    void Redo();
    void CutToClipboard();
    void CopyToClipboard();
    void PasteFromClipboard();
    void ClearSelection(); // nothing when nothing is selected
    // Selects from start to end; end -1 means the end of the text.
    void SetSel(int start, int end) override;
    // Offset of the first character of a line; -1 past the last line.
    int LineIndex(int line) const override;
    // Length of the line holding the offset, without its line break.
    int LineLength(int offset) const override;
    // Line holding the offset.
    int LineFromChar(int offset) const override;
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
    // Every change of the text is told to these after it is made (the
    // recovery record is one), in the order they were added.
    void AddTextListener(ITextListener *listener) { FDocument.AddListener(listener); }
    void RemoveTextListener(ITextListener *listener) { FDocument.RemoveListener(listener); }
    // Undo or Redo brought the text back to what it was when the modified
    // flag was last cleared (opened, saved, new); the flag stays set.
    std::function<void()> OnSavedTextBack;
    // A text being built to replace the whole text (see TTextBuild): its
    // units so far as they grow, which may be read until the units next
    // move, the text grows again or the build ends; the moment before they
    // move; the end of the build. A whole-text change while it lasts places
    // it.
    std::function<void(QStringView built)> OnTextGrown;
    std::function<void()> OnTextMoving;
    std::function<void()> OnTextBuilt;
    bool BuildingText() const { return FBuilding; }

    // The largest text the control holds, in UTF-16 code units.
    static constexpr qsizetype Capacity = 0x7FFFFFF0;

    // For the accessibility interface: the caret, the selection's ends and
    // the geometry of the text.
    qsizetype CaretOffset() const override { return FCaret; }
    qsizetype AnchorOffset() const { return FAnchor; }
    void Select(qsizetype anchor, qsizetype caret) override;
    // An edit asked for by an assistive tool (a screen reader, dictation):
    // the user's own, as a paste is, and refused as a paste is.
    void ReplaceForAssistant(qsizetype from, qsizetype to, const QString &text) override;
    std::pair<qsizetype, qsizetype> WordAround(qsizetype offset, qsizetype reach) const override;
    TCharacterOffsets &Characters() override { return FCharacters; }
    QRect CharacterRect(qsizetype offset) override;
    qsizetype OffsetAt(QPoint viewportPoint) override;
    // The row on the screen that holds the offset (under word wrap a part
    // of a line), as [start, end) without the line break.
    std::pair<qsizetype, qsizetype> RowAt(qsizetype offset) override;
    QWidget *AccessibleWidget() override { return this; }
    QWidget *Viewport() override { return viewport(); }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    // Tab is a character here, not a move to the next control.
    bool focusNextPrevChild(bool) override { return false; }

private:
    friend class TMemoLines;
    // The view's part of every change of the text: a composition and the
    // primary selection end before it; the layout, the caret and the
    // scroll bars follow it, and the control is marked modified.
    void TextChanging() override;
    void TextChanged(const TTextChange &change) override;
    // A new text that cannot be undone, shown from the start with the caret
    // there.
    void ResetText(QString text, TLineIndex *lines = nullptr);
    // A new text for the same document, undoable or not, shown where the old
    // one was: the caret on its line and column, the same first line.
    void ReplaceInPlace(QString text, TLineIndex *lines, bool undoable);
    // A replacement of the selection as one undo step of the given kind.
    void ReplaceRange(qsizetype from, qsizetype to, const QString &text, TEditKind kind);
    void ReplaceSelectionByUser(const QString &text, TEditKind kind);
    void SwapStep(TEditStep &step);
    void TellIfSavedTextBack();
    qsizetype Normalized(qsizetype offset) const;
    // Moves the caret to the start of the cluster at the offset; keeps the
    // anchor when extending.
    void MoveCaret(qsizetype offset, bool extend, bool atRowEnd = false);
    void Run(const TKeyCommand &command);
    qsizetype MovedCaret(TEditCommand command, bool &atRowEnd);
    void DeleteBy(TEditCommand command);
    void TypeText(const QString &text);
    void CopySelection(QClipboard::Mode mode) const;
    void PasteFrom(QClipboard::Mode mode);
    void OfferPrimarySelection();
    // The primary selection offered last keeps its text before an edit.
    void FreezePrimarySelection();
    QString SelectedTextForClipboard() const;
    // What the clicks in a row select at the offset: nothing, the word, or
    // the line with its line break.
    std::pair<qsizetype, qsizetype> ClickedUnit(qsizetype offset) const;
    void ExtendMouseSelection(QPoint point);
    void AutoScroll();
    void ScrollCaretIntoView();
    void SyncScrollBars();
    // Without word wrap: the horizontal position that shows the end of the
    // widest line known, and a scroll that stops there.
    int MaxLeftX();
    void ScrollHorizontally(qreal dx);
    void ApplyScrollBarPolicies();
    void RestartCaretBlink();
    void SelectionChanged();
    bool ShowsSelection() const;
    // Input methods (platform/edit/InputMethod.cpp): a composition ends with
    // its text committed where it is shown, or is dropped when the text
    // changes under it.
    bool Composing() const;
    void ClearPreedit();
    void DropComposition();
    void UpdateInputMethod();
    void ShowFont(int points);

    // The text's state; the widget reads it directly and changes it only
    // through the document.
    TTextDocument FDocument;
    const TTextBuffer &FBuffer = FDocument.Buffer();
    const TLineIndex &FLines = FDocument.Lines();
    TUndoStack &FUndo = FDocument.Undo();
    TCharacterOffsets FCharacters{FBuffer};
    std::unique_ptr<ITextListener> FAccessibleEvents = MakeAccessibleTextEvents(this, FCharacters);
    TLayout FLayout{FBuffer, FLines};
    TView FView{FLayout};
    qsizetype FAnchor = 0;
    qsizetype FCaret = 0;
    // The x the caret keeps while moving up and down, from the text's left
    // edge; -1 when it is to be taken from the caret.
    qreal FGoalX = -1;
    // The caret shows at the end of a row that wrapped inside a word rather
    // than at the start of the next one (same offset).
    bool FCaretAtRowEnd = false;
    bool FModified = false;
    // A TTextBuild of this control lives.
    bool FBuilding = false;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FOvertype = false;
    bool FCaretShown = true;
    TScrollStyle FScrollBars = ssVertical;
    TFont FFont;
    int FShownSize = 10;
    int FPreeditCursor = 0;
    // A composition is being dropped: what the input method commits
    // meanwhile is not typed.
    bool FDroppingComposition = false;
    // The selection screen readers were last told of, as (anchor, caret).
    std::pair<qsizetype, qsizetype> FReportedSelection{0, 0};
    QBasicTimer FCaretBlink;
    QBasicTimer FAutoScroll;
    // Mouse selection: whether the left button is down, the clicks in a
    // row (1 to 3) and where the last one was.
    bool FSelecting = false;
    int FClicks = 0;
    QElapsedTimer FLastClick;
    QPoint FLastClickAt;
    QPoint FMouseAt;
    std::pair<qsizetype, qsizetype> FSelectionUnit{0, 0};
    bool FSyncingScrollBars = false;
    QPointer<QMimeData> FPrimarySelection;
    // Wheel turns smaller than one step, kept until they add up to one.
    QPoint FWheelRest;
};

// A command's new text for the whole of an edit control, built in Text()
// from the start of its building to the change that puts it in place, which
// comes while this lasts: what is built so far may be taken ahead of that
// change (the recovery record writes it meanwhile, reading it where it is
// built). Units told grown stay as they are, where they are, until Fit says
// they move, and begin the text placed. The text is never shared while it
// is built, and it goes only after what was lent of it is taken back.
class TTextBuild {
public:
    explicit TTextBuild(TMemo &memo) : FMemo(memo) { FMemo.FBuilding = true; }
    ~TTextBuild();
    TTextBuild(const TTextBuild &) = delete;
    TTextBuild &operator=(const TTextBuild &) = delete;
    QString &Text() { return FText; }
    // The text's first units are final.
    void Grown(qsizetype units) const;
    // Before more units are appended to the text: when its memory cannot take
    // them, its units are about to move.
    void Fit(qsizetype more) const;

private:
    TMemo &FMemo;
    QString FText;
};
