/*
 * Implements the TMemo edit control on a QAbstractScrollArea, together with TMemoLines, which
 * reads, loads and clears its text line by line. The text sits in FBuffer and changes through
 * FDocument. FDocument tells its listeners, among them the control through TextChanging and
 * TextChanged, which keep the caret, layout, view and scroll bars in step. User edits go through
 * ReplaceRange, which records a TEditStep in FUndo; Undo and Redo swap a step's text with the
 * document's. Keys pass through event's ShortcutOverride handling, then keyPressEvent, which first
 * gives them to the OnKeyDown and OnKeyPress handlers and then to Run. Mouse handlers select by
 * clicked units and scroll automatically while dragging outside the view.
 */
#include "platform/edit/Memo.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

#include "platform/Dispatch.h"
#include "platform/Exceptions.h"
#include "platform/FileNames.h"
#include "platform/LineBreaks.h"
#include "platform/System.h"
#include "platform/edit/Accessible.h"
#include "platform/edit/Boundaries.h"
#include "platform/edit/Input.h"

namespace {

// Text for the clipboard, in another program's line breaks. A lone
// surrogate (an undecodable byte kept as an escape) cannot travel as UTF-8
// or UTF-16, where Qt would make it "?": it goes as the mark the control
// shows for it, U+FFFD. The byte itself stays only in the document.
QString ClipboardText(QString text)
{
    // Valid pairs are skipped whole and any other surrogate becomes U+FFFD, one unit for one, so
    // the length does not change before the line breaks are converted.
    const QChar *units = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (units[i].isHighSurrogate() && i + 1 < text.size() && units[i + 1].isLowSurrogate())
            ++i;
        else if (units[i].isSurrogate()) {
            text[i] = QChar(QChar::ReplacementCharacter);
            units = text.constData(); // the first write may have copied a shared text
        }
    }
    return WithLfBreaks(std::move(text));
}

// The X primary selection: the text selected when it was offered, read only
// when another program asks for it, so selecting a large document costs
// nothing. Before the text changes, the selection keeps a copy.
class TSelectionData : public QMimeData {
public:
    // FMemo is a QPointer, so it reads null once the control is destroyed, and retrieveData then
    // falls back to FText. The range is read from the text only when data is asked for.
    TSelectionData(TMemo *memo, int from, int length) : FMemo(memo), FFrom(from), FLength(length) {}
    QStringList formats() const override { return {QStringLiteral("text/plain")}; }
    bool hasFormat(const QString &mimeType) const override { return mimeType == QLatin1String("text/plain"); }
    void Freeze()
    {
        // Copies the text only while the control is still there; a second call keeps the copy
        // already taken, since FMemo is null by then.
        if (FMemo)
            FText = Text();
        FMemo = nullptr;
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType) const override
    {
        if (!hasFormat(mimeType))
            return {};
        return FMemo ? Text() : FText;
    }

private:
    // TextUnits clamps the range to the current text, so a range that is now too long reads only
    // what exists.
    QString Text() const { return ClipboardText(FMemo->TextUnits(FFrom, FLength)); }

    QPointer<TMemo> FMemo;
    int FFrom;
    int FLength;
    QString FText;
};

// A text of `length` code units must fit the control.
void CheckCapacity(qsizetype length)
{
    // Programmatic setters throw here, while user edits in ReplaceSelectionByUser beep and change
    // nothing.
    if (length > TMemo::Capacity)
        throw EOutOfResources(QStringLiteral("Text exceeds memo capacity"));
}

QString QtText(const char *context, const char *text)
{
    // The string is looked up under the given context, so the menu uses whatever translations are
    // loaded for that context.
    return QCoreApplication::translate(context, text);
}

} // namespace

// ---------------------------------------------------------------------------
// Lines

int TMemoLines::Count() const
{
    // An empty last line is not counted. "a\r\n" has two lines in the index, the second starting
    // at 3, which is the text's length, so Count is 1; an empty text gives 0.
    const int lines = FMemo.FLines.Count();
    const bool lastEmpty = FMemo.FLines.Start(lines - 1) == FMemo.FBuffer.Length();
    return lastEmpty ? lines - 1 : lines;
}

QString TMemoLines::operator[](int i) const
{
    // The index's own count includes an empty last line, so asking for it reads an empty string
    // rather than falling outside.
    if (i < 0 || i >= FMemo.FLines.Count())
        return {};
    return FMemo.FBuffer.Read(FMemo.FLayout.LineStart(i), FMemo.FLayout.LineLength(i));
}

QString TMemoLines::Text() const
{
    return FMemo.Text();
}

void TMemoLines::Adopt(TDecodedFile file)
{
    TDecodedText &decoded = file.Decoded;
    TLineIndex lines;
    // The decoder counted the line starts while reading, so the text is not scanned again;
    // ResetText clears undo, the selection and the scroll position.
    lines.Adopt(std::move(file.LineStarts), decoded.Text.size());
    FMemo.ResetText(std::move(decoded.Text), &lines);
    FEncoding = decoded.Encoding;
    FLineBreaks = decoded.LineBreaks;
    FFile = file.Identity;
    FLastLoadUndecodableBytes = decoded.UndecodableBytes;
    // The encoding of kept bytes is named only when this load kept undecodable bytes, and cleared
    // otherwise.
    SetKeptBytesEncoding(decoded.UndecodableBytes > 0 ? std::optional(decoded.Encoding) : std::nullopt);
    FLastLoadTextCrc = decoded.TextCrc;
}

void TMemoLines::AdoptInPlace(TDecodedFile file, bool keepUndo)
{
    TDecodedText &decoded = file.Decoded;
    TLineIndex lines;
    lines.Adopt(std::move(file.LineStarts), decoded.Text.size());
    // Unlike Adopt, this keeps the caret's line and column and the scroll position, and keeps the
    // old text as an undo step when keepUndo is set.
    FMemo.ReplaceInPlace(std::move(decoded.Text), &lines, keepUndo);
    FEncoding = decoded.Encoding;
    FFile = file.Identity;
    FLastLoadUndecodableBytes = decoded.UndecodableBytes;
    // Without new kept bytes the old ones stay named: the undo step may
    // bring back the old text that holds them.
    if (decoded.UndecodableBytes > 0)
        SetKeptBytesEncoding(decoded.Encoding);
    FLastLoadTextCrc = decoded.TextCrc;
}

void TMemoLines::Clear()
{
    // SetText does nothing when the text is already empty, but the kept-bytes encoding is cleared
    // in both cases.
    FMemo.SetText(QString());
    SetKeptBytesEncoding(std::nullopt);
}

void TMemoLines::SetKeptBytesEncoding(const std::optional<TEncoding> &encoding)
{
    FKeptBytesEncoding = encoding;
    // A newly named encoding starts with the give-up flag cleared.
    FKeptBytesGivenUp = false;
}

// ---------------------------------------------------------------------------
// The control

TMemo::TMemo(QWidget *parent) : QAbstractScrollArea(parent)
{
    InstallMemoAccessibility();
    // The screen readers' offsets are brought up to date before anybody
    // may ask for them.
    FDocument.AddListener(&FCharacters);
    FDocument.AddListener(this);
    FDocument.AddListener(FAccessibleEvents.get());
    // A new control assumes the system's ANSI code page until a file names another encoding.
    Lines.SetEncoding(TEncoding::AnsiOf(AnsiCodeset()));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    ApplyScrollBarPolicies();
    // Applies the current font once, so the layout has its metrics before the first paint.
    SetFont(FFont);
}

TMemo::~TMemo() = default;

// ---------------------------------------------------------------------------
// Text

QString TMemo::Text() const
{
    return FBuffer.Text();
}

QStringView TMemo::TextView()
{
    return FDocument.View();
}

int TMemo::GetTextLen() const
{
    return int(FBuffer.Length());
}

QString TMemo::TextUnits(int offset, int length) const
{
    QString units;
    TextUnits(offset, length, units);
    return units;
}

void TMemo::TextUnits(int offset, int length, QString &units) const
{
    const qsizetype total = FBuffer.Length();
    // The range is clamped to the text: offset -5 with length 10 on 100 units reads 0 to 5, and
    // offset 95 with length 10 reads 95 to 100.
    const qsizetype start = std::clamp<qsizetype>(offset, 0, total);
    // A negative length counts as 0, and the end never comes before the start.
    const qsizetype end = std::clamp<qsizetype>(qsizetype(offset) + std::max(length, 0), start, total);
    FBuffer.Read(start, end - start, units);
}

void TMemo::FreezePrimarySelection()
{
    // The offer is frozen with its text as it stands now and then forgotten, so later changes do
    // not copy it again.
    if (FPrimarySelection)
        static_cast<TSelectionData *>(FPrimarySelection.data())->Freeze();
    FPrimarySelection = nullptr;
}

void TMemo::TextChanging()
{
    // A composition in progress is dropped before the text under it changes.
    DropComposition();
    // The primary selection offered keeps its text before that changes.
    FreezePrimarySelection();
}

void TMemo::TextChanged(const TTextChange &)
{
    FModified = true;
    FLayout.Invalidate();
    // Anchor and caret are clamped to the new length; the whole layout cache is dropped, and the
    // row-end flag no longer applies.
    FAnchor = std::min(FAnchor, FBuffer.Length());
    FCaret = std::min(FCaret, FBuffer.Length());
    FCaretAtRowEnd = false;
    FView.Revalidate();
    SyncScrollBars();
    viewport()->update();
}

void TMemo::SetText(const QString &text)
{
    // Throws before anything changes; an identical text leaves the document, undo and selection
    // untouched.
    CheckCapacity(text.size());
    if (FDocument.View() != text)
        ResetText(text);
}

void TMemo::ResetText(QString text, TLineIndex *lines)
{
    // The caller's line index, when given, is taken over instead of being built again.
    FDocument.ReplaceWhole(std::move(text), lines);
    FUndo.Clear();
    Select(0, 0);
    ScrollToTop();
}

void TMemo::ReplaceInPlace(QString text, TLineIndex *lines, bool undoable)
{
    const int caretLine = FLines.LineOf(FCaret);
    const qsizetype caretColumn = FCaret - FLines.Start(caretLine);
    const int topLine = FView.Top().Line;
    const qreal leftX = FView.LeftX();
    if (undoable) {
        // The step is built before the text is moved away, so its length is the new text's size;
        // ReplaceWhole with true returns the old text, which becomes the step's text.
        TEditStep step{0, text.size(), {}, FAnchor, FCaret};
        step.Text = FDocument.ReplaceWhole(std::move(text), lines, true);
        FUndo.Record(std::move(step), TEditKind::Other, {});
    } else {
        FDocument.ReplaceWhole(std::move(text), lines);
        // Without an undo step the old steps no longer match the text, so they are dropped.
        FUndo.Clear();
    }
    const int line = std::min(caretLine, FLines.Count() - 1);
    const qsizetype caret = FLines.Start(line) + std::min<qsizetype>(caretColumn, FLayout.LineLength(line));
    Select(caret, caret);
    FView.SetTopLine(std::min(topLine, FLines.Count() - 1));
    FView.SetLeftX(leftX);
    SyncScrollBars();
    viewport()->update();
}

void TMemo::ReplaceSel(const QString &text, bool canUndo)
{
    const qsizetype from = std::min(FAnchor, FCaret);
    const qsizetype to = std::max(FAnchor, FCaret);
    CheckCapacity(FBuffer.Length() - (to - from) + text.size());
    if (canUndo) {
        // Sealing on both sides makes the replacement an undo step of its own, never merged with
        // typing before or after it.
        FUndo.Seal();
        ReplaceRange(from, to, text, TEditKind::Other);
        FUndo.Seal();
    } else {
        // A selection spanning the whole text goes through ReplaceWhole; either way the undo log
        // is cleared, since it cannot undo an unrecorded change.
        if (from == 0 && to == FBuffer.Length())
            FDocument.ReplaceWhole(text);
        else
            FDocument.Replace(from, to - from, text);
        FUndo.Clear();
        Select(from + text.size(), from + text.size());
    }
    ScrollCaretIntoView();
}

void TMemo::ReplaceRange(qsizetype from, qsizetype to, const QString &text, TEditKind kind)
{
    // The step records the inserted range and the selection before the edit; Exchange returns the
    // removed units, which become the step's text, so applying the step swaps them back.
    TEditStep step{from, text.size(), {}, FAnchor, FCaret};
    step.Text = FDocument.Exchange(from, to, text);
    FUndo.Record(std::move(step), kind, text);
    FAnchor = FCaret = from + text.size();
    // The next up or down key starts from the new caret's x.
    FGoalX = -1;
    SelectionChanged();
}

void TMemo::ReplaceSelectionByUser(const QString &text, TEditKind kind)
{
    const qsizetype from = std::min(FAnchor, FCaret);
    const qsizetype to = std::max(FAnchor, FCaret);
    // For the user a text over capacity beeps and changes nothing, where ReplaceSel would throw.
    if (FBuffer.Length() - (to - from) + text.size() > Capacity) {
        QApplication::beep();
        return;
    }
    // Replacing a selection is always an Other step, whatever kind was asked for.
    if (from != to)
        kind = TEditKind::Other;
    ReplaceRange(from, to, text, kind);
    ScrollCaretIntoView();
}

void TMemo::SwapStep(TEditStep &step)
{
    // Swaps the step's text with the range it describes. For example, Offset 10, Length 3, Text
    // "ab" puts "ab" in place of units 10 to 13 and leaves the 3 removed units as Text with Length
    // 2, so undo and redo both use this one call.
    const qsizetype length = step.Text.size();
    step.Text = FDocument.Exchange(step.Offset, step.Offset + step.Length, std::move(step.Text));
    step.Length = length;
}

void TMemo::Undo()
{
    if (!FUndo.CanUndo())
        return;
    TEditStep &step = FUndo.TakeUndo();
    SwapStep(step);
    // Undo brings back the selection from before the edit, while Redo puts the caret at the end of
    // the text it restores.
    Select(step.AnchorBefore, step.CaretBefore);
    ScrollCaretIntoView();
    // Tells the window when undoing or redoing has led back to the text as last saved.
    TellIfSavedTextBack();
}

void TMemo::Redo()
{
    if (!FUndo.CanRedo())
        return;
    TEditStep &step = FUndo.TakeRedo();
    SwapStep(step);
    Select(step.Offset + step.Length, step.Offset + step.Length);
    ScrollCaretIntoView();
    TellIfSavedTextBack();
}

// ---------------------------------------------------------------------------
// Selection

qsizetype TMemo::Normalized(qsizetype offset) const
{
    // Clamps to the text and steps back from between the halves of a surrogate pair: an offset
    // between a high and a low unit becomes the high unit's offset.
    offset = std::clamp<qsizetype>(offset, 0, FBuffer.Length());
    return FBuffer.SplitsPair(offset) ? offset - 1 : offset;
}

void TMemo::Select(qsizetype anchor, qsizetype caret)
{
    // The composition ends first, and Seal makes the next typing start a new undo step.
    EndComposition();
    FAnchor = Normalized(anchor);
    FCaret = Normalized(caret);
    FGoalX = -1;
    FCaretAtRowEnd = false;
    FUndo.Seal();
    SelectionChanged();
}

void TMemo::SelectionChanged()
{
    RestartCaretBlink();
    viewport()->update();
    // Character offsets for screen readers are computed only while accessibility is active.
    if (QAccessible::isActive())
        NotifySelectionChanged(this, FCharacters.ToCharacters(FAnchor), FCharacters.ToCharacters(FCaret), FReportedSelection);
    UpdateInputMethod();
}

int TMemo::SelStart() const
{
    return int(std::min(FAnchor, FCaret));
}

int TMemo::SelLength() const
{
    return int(std::abs(FCaret - FAnchor));
}

void TMemo::SetSelStart(int offset)
{
    Select(offset, offset);
    ScrollCaretIntoView();
}

void TMemo::SetSelLength(int length)
{
    const int start = SelStart();
    // A negative length selects nothing after the start.
    SetSel(start, start + std::max(length, 0));
}

void TMemo::SetSel(int start, int end)
{
    // A negative end selects up to the end of the text.
    Select(start, end < 0 ? FBuffer.Length() : end);
    ScrollCaretIntoView();
}

QString TMemo::SelText() const
{
    return FBuffer.Read(SelStart(), SelLength());
}

void TMemo::SetSelText(const QString &text)
{
    // Not undoable: ReplaceSel with false clears the undo log.
    ReplaceSel(text, false);
}

void TMemo::SelectAll()
{
    Select(0, FBuffer.Length());
}

QPoint TMemo::CaretPos() const
{
    const int line = FLines.LineOf(SelStart());
    // Column and line of the selection's start, not of the caret; the column counts code units.
    return QPoint(int(SelStart() - FLines.Start(line)), line);
}

void TMemo::SetModified(bool modified)
{
    FModified = modified;
    // Marking the text unmodified records this undo position as the saved one, which
    // TellIfSavedTextBack checks.
    if (!modified)
        FUndo.MarkSaved();
}

void TMemo::TellIfSavedTextBack()
{
    if (FUndo.AtSaved() && OnSavedTextBack)
        OnSavedTextBack();
}

void TMemo::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
}

int TMemo::LineIndex(int line) const
{
    // A negative line means the caret's line; a line past the last gives -1.
    if (line < 0)
        line = FLines.LineOf(FCaret);
    if (line >= FLines.Count())
        return -1;
    return int(FLines.Start(line));
}

int TMemo::LineFromChar(int offset) const
{
    // A negative offset means the selection's start, and an offset past the end counts as the end.
    return FLines.LineOf(offset < 0 ? SelStart() : std::min<qsizetype>(offset, FBuffer.Length()));
}

int TMemo::LineLength(int offset) const
{
    return int(FLayout.LineLength(LineFromChar(offset)));
}

// ---------------------------------------------------------------------------
// Clipboard

void TMemo::CopySelection(QClipboard::Mode mode) const
{
    // With nothing selected the clipboard keeps what it had.
    if (SelLength() > 0)
        QGuiApplication::clipboard()->setText(SelectedTextForClipboard(), mode);
}

QString TMemo::SelectedTextForClipboard() const
{
    return ClipboardText(SelText());
}

void TMemo::PasteFrom(QClipboard::Mode mode)
{
    if (FReadOnly)
        return;
    const QString text = QGuiApplication::clipboard()->text(mode);
    // An empty clipboard pastes nothing; pasted text takes CR LF breaks, the form used in the
    // text.
    if (!text.isEmpty())
        ReplaceSelectionByUser(WithCrLfBreaks(text), TEditKind::Other);
}

void TMemo::ReplaceForAssistant(qsizetype from, qsizetype to, const QString &text)
{
    if (FReadOnly)
        return;
    // Goes through the user's path, so the change is undoable and over-capacity text beeps instead
    // of throwing.
    Select(from, to);
    ReplaceSelectionByUser(WithCrLfBreaks(text), TEditKind::Other);
}

void TMemo::OfferPrimarySelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only where the clipboard supports a primary selection, and only for a non-empty selection.
    if (SelLength() == 0 || !clipboard->supportsSelection())
        return;
    // The clipboard drops the offer this one replaces: its text is never
    // read again, so it is not copied.
    FPrimarySelection = new TSelectionData(this, SelStart(), SelLength());
    // The clipboard takes ownership of the mime data object.
    clipboard->setMimeData(FPrimarySelection, QClipboard::Selection);
}

void TMemo::CutToClipboard()
{
    if (FReadOnly || SelLength() == 0)
        return;
    // Copies first, then deletes the selection as one undo step.
    CopySelection(QClipboard::Clipboard);
    ReplaceSelectionByUser(QString(), TEditKind::Other);
}

void TMemo::CopyToClipboard()
{
    CopySelection(QClipboard::Clipboard);
}

void TMemo::PasteFromClipboard()
{
    PasteFrom(QClipboard::Clipboard);
}

void TMemo::ClearSelection()
{
    if (FReadOnly || SelLength() == 0)
        return;
    ReplaceSelectionByUser(QString(), TEditKind::Other);
}

// ---------------------------------------------------------------------------
// Appearance and scrolling

void TMemo::SetWordWrap(bool wrap)
{
    // Setting the current mode again changes nothing and does not scroll.
    if (wrap == FView.WordWrap())
        return;
    FView.SetWordWrap(wrap);
    ApplyScrollBarPolicies();
    ScrollCaretIntoView();
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    FScrollBars = style;
    ApplyScrollBarPolicies();
}

void TMemo::ApplyScrollBarPolicies()
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A horizontal bar exists only with both bars chosen and word wrap off; without wrap, long
    // lines are reached by scrolling.
    const bool horizontal = FScrollBars == ssBoth && !FView.WordWrap();
    setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    SyncScrollBars();
}

void TMemo::SetFont(const TFont &font)
{
    FFont = font;
    ShowFont(font.Size);
}

void TMemo::SetShownSize(int points)
{
    ShowFont(points);
    ScrollCaretIntoView();
}

void TMemo::ShowFont(int points)
{
    FShownSize = points;
    QFont qfont = FFont.ToQFont();
    // A size of 0 or less keeps the font's own size, while FFont stays as it was set, so a later
    // call can return to it.
    if (points > 0)
        qfont.setPointSize(points);
    setFont(qfont);
    FLayout.SetFont(qfont);
    FView.Revalidate();
    SyncScrollBars();
    viewport()->update();
}

void TMemo::SetHideSelection(bool hide)
{
    FHideSelection = hide;
    viewport()->update();
}

bool TMemo::ShowsSelection() const
{
    return !FHideSelection || hasFocus();
}

void TMemo::ScrollToTop()
{
    FView.SetTopLine(0);
    FView.SetLeftX(0);
    SyncScrollBars();
    viewport()->update();
}

void TMemo::ScrollCaretIntoView()
{
    FView.EnsureVisible(FCaret, FCaretAtRowEnd);
    SyncScrollBars();
    viewport()->update();
}

void TMemo::SyncScrollBars()
{
    // Setting ranges and values makes the scroll area call scrollContentsBy; the flag makes those
    // calls return without moving the view.
    FSyncingScrollBars = true;
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, FView.ScrollRange());
    vertical->setPageStep(FView.VisibleRows());
    vertical->setSingleStep(1);
    vertical->setValue(FView.ScrollPosition());
    QScrollBar *horizontal = horizontalScrollBar();
    if (FView.WordWrap() || FScrollBars != ssBoth) {
        horizontal->setRange(0, 0);
    } else {
        // The range never ends below the current left x, so setting the value does not pull the
        // view back.
        horizontal->setRange(0, std::max(int(FView.LeftX()), MaxLeftX()));
        horizontal->setPageStep(std::max(1, FView.ViewportSize().width() - 2 * TView::Margin));
        horizontal->setSingleStep(std::max(1, int(FLayout.AverageCharWidth())));
        horizontal->setValue(int(FView.LeftX()));
    }
    FSyncingScrollBars = false;
    UpdateInputMethod();
}

int TMemo::MaxLeftX()
{
    // The widest line is estimated as the longest line's length times the average width, or the
    // widest line measured on screen if that is more. For example, 200 units at 8 pixels is 1600,
    // and with 792 pixels inside the margins the result is 1600 + 1 - 792 = 809.
    const qreal widest = std::max(qreal(FDocument.LongestLineLength()) * FLayout.AverageCharWidth(), FView.WidestVisibleLine());
    // Room for the caret behind the last character.
    return std::max(0, int(std::ceil(widest)) + 1 - (FView.ViewportSize().width() - 2 * TView::Margin));
}

void TMemo::ScrollHorizontally(qreal dx)
{
    const qreal left = FView.LeftX();
    // Scrolling right stops at MaxLeftX but does not pull back a view already further right;
    // scrolling left is passed on as it is.
    FView.SetLeftX(dx > 0 ? std::min(left + dx, std::max<qreal>(left, MaxLeftX())) : left + dx);
}

void TMemo::scrollContentsBy(int dx, int dy)
{
    if (FSyncingScrollBars)
        return;
    // Steps and pages of the scroll bar move by rows; dragging it, or a
    // jump further than a page, goes to the estimated row.
    QScrollBar *vertical = verticalScrollBar();
    // After a jump, the position is mapped to a row; smaller moves scroll by exact rows, against
    // the direction of dy.
    if (vertical->isSliderDown() || std::abs(dy) > vertical->pageStep())
        FView.ScrollToPosition(vertical->value());
    else if (dy != 0)
        FView.ScrollRows(-dy);
    if (dx != 0)
        FView.SetLeftX(horizontalScrollBar()->value());
    // The view's position after scrolling by rows may differ from the bar's value, so the bar is
    // set again.
    if (dy != 0)
        SyncScrollBars();
    viewport()->update();
    UpdateInputMethod();
}

void TMemo::resizeEvent(QResizeEvent *)
{
    // The view needs the viewport's size for visible rows and the wrap width.
    FView.SetViewportSize(viewport()->size());
    SyncScrollBars();
}

void TMemo::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    TPaintState state;
    // The paint state is a snapshot of the selection, caret and palette for this paint only.
    state.SelStart = SelStart();
    state.SelEnd = SelStart() + SelLength();
    state.Caret = FCaret;
    state.CaretAtRowEnd = FCaretAtRowEnd;
    state.PreeditCursor = FPreeditCursor;
    state.ShowSelection = ShowsSelection();
    state.ShowCaret = hasFocus() && FCaretShown;
    state.Overtype = FOvertype;
    state.Text = palette().color(QPalette::Text);
    state.Base = palette().color(QPalette::Base);
    state.Highlight = palette().color(QPalette::Highlight);
    state.HighlightedText = palette().color(QPalette::HighlightedText);
    FView.Paint(painter, event->rect(), state);
}

void TMemo::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Colors come from the palette at paint time, so a palette change only needs a repaint.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        viewport()->update();
}

void TMemo::RestartCaretBlink()
{
    FCaretShown = true;
    // The flash time is one full on-and-off cycle, so the caret toggles every half of it; a time
    // of 0 leaves the caret shown without blinking.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0)
        FCaretBlink.start(flashTime / 2, this);
    else
        FCaretBlink.stop();
}

void TMemo::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == FCaretBlink.timerId()) {
        FCaretShown = !FCaretShown;
        viewport()->update();
    } else if (event->timerId() == FAutoScroll.timerId()) {
        AutoScroll();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TMemo::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The window's moves reach the input method (see eventFilter); a
    // filter installed again is not doubled.
    window()->installEventFilter(this);
    RestartCaretBlink();
    viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent *event)
{
    // The composition ends before focus is lost.
    EndComposition();
    QAbstractScrollArea::focusOutEvent(event);
    FCaretBlink.stop();
    viewport()->update();
}

std::pair<qsizetype, qsizetype> TMemo::WordAround(qsizetype offset, qsizetype reach) const
{
    return WordUnitAt(FBuffer, offset, reach);
}

QRect TMemo::CharacterRect(qsizetype offset)
{
    // Screen readers ask for any offset.
    if (offset < 0 || offset > FBuffer.Length())
        return {};
    const QRect caret = FView.CaretRect(offset);
    if (caret.isNull())
        return {};
    // The character's right edge is on its own row, also where the row
    // wrapped after it and the next offset starts the next row.
    const qreal next =
        offset < FBuffer.Length() ? FView.XOf(CharacterStep(FBuffer, offset, 1), true) : caret.x() + 1;
    // At least one pixel wide, also for characters of no width.
    return QRect(caret.x(), caret.y(), std::max(1, int(next) - caret.x()), caret.height());
}

qsizetype TMemo::OffsetAt(QPoint viewportPoint)
{
    return FView.OffsetAt(viewportPoint);
}

std::pair<qsizetype, qsizetype> TMemo::RowAt(qsizetype offset)
{
    // The offset is normalized first, so a request between the halves of a surrogate pair gets the
    // row of the pair.
    const TRowPos row = FView.RowOf(Normalized(offset));
    return {FView.RowStart(row), FView.RowEnd(row)};
}

// ---------------------------------------------------------------------------
// Keys

bool TMemo::event(QEvent *event)
{
    // Only the keys the control serves itself are kept from the window's
    // shortcuts; everything else (Ctrl+U, Alt+digits, F-keys, ...) goes to
    // the menu.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override keeps the key from triggering a shortcut, so it comes back as a
        // key press.
        const auto *key = static_cast<QKeyEvent *>(event);
        // A key the input method let through ends the composition before
        // any command sees the text.
        if (!IsModifierKey(key))
            EndComposition();
        if (CommandOf(key) || IsTypedText(key)) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TMemo::keyPressEvent(QKeyEvent *event)
{
    if (!IsModifierKey(event))
        EndComposition();
    quint16 key = VirtualKeyOf(event);
    const TShiftState shift = ShiftOf(event->modifiers());
    // Handlers run before the control acts on the key.
    if (OnKeyDown)
        RunGuarded([&] { OnKeyDown(this, key, shift); });
    char16_t character = CharacterOf(event);
    if (character != 0 && OnKeyPress) {
        RunGuarded([&] { OnKeyPress(this, character); });
        // A key press handler that sets the character to 0 takes the key, and the control does
        // nothing more with it.
        if (character == 0) {
            event->accept();
            return;
        }
    }
    if (const auto command = CommandOf(event)) {
        Run(*command);
        event->accept();
        return;
    }
    // In read-only mode typed keys are still accepted, so they go nowhere else.
    if (IsTypedText(event)) {
        if (!FReadOnly)
            TypeText(event->text());
        event->accept();
        return;
    }
    // Ignored keys go on to the parent widget.
    event->ignore();
}

void TMemo::keyReleaseEvent(QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return;
    quint16 key = VirtualKeyOf(event);
    if (OnKeyUp)
        RunGuarded([&] { OnKeyUp(this, key, ShiftOf(event->modifiers())); });
}

void TMemo::Run(const TKeyCommand &command)
{
    using C = TEditCommand;
    // Left or Right without Shift on a selection only collapses it to its left or right end.
    const bool collapse = !command.Extend && FAnchor != FCaret &&
                          (command.Command == C::CharLeft || command.Command == C::CharRight);
    const bool vertical = command.Command == C::LineUp || command.Command == C::LineDown ||
                          command.Command == C::PageUp || command.Command == C::PageDown;
    // Only moving up and down keeps the x it started from.
    if (IsMovement(command.Command) && !vertical)
        FGoalX = -1;
    if (collapse) {
        MoveCaret(command.Command == C::CharLeft ? SelStart() : SelStart() + SelLength(), false);
        return;
    }
    if (IsMovement(command.Command)) {
        bool atRowEnd = false;
        const qsizetype offset = MovedCaret(command.Command, atRowEnd);
        MoveCaret(offset, command.Extend, atRowEnd);
        // A selection grown with Shift is offered at once as the primary selection.
        if (command.Extend)
            OfferPrimarySelection();
        return;
    }
    switch (command.Command) {
    // Copy and the overtype toggle work in read-only mode too; every command after this switch
    // changes the text.
    case C::Copy: CopyToClipboard(); return;
    case C::ToggleOvertype:
        FOvertype = !FOvertype;
        viewport()->update();
        return;
    default: break;
    }
    if (FReadOnly)
        return;
    switch (command.Command) {
    case C::Undo: Undo(); break;
    case C::Redo: Redo(); break;
    case C::Cut: CutToClipboard(); break;
    case C::Paste: PasteFromClipboard(); break;
    case C::Newline: TypeText(QStringLiteral("\r\n")); break;
    case C::Tab: TypeText(QStringLiteral("\t")); break;
    // The remaining commands are deletions; DeleteBy returns on any other command.
    default: DeleteBy(command.Command); break;
    }
}

qsizetype TMemo::MovedCaret(TEditCommand command, bool &atRowEnd)
{
    using C = TEditCommand;
    switch (command) {
    case C::CharLeft: return PreviousCluster(FBuffer, FCaret);
    case C::CharRight: return NextCluster(FBuffer, FCaret);
    case C::WordLeft: return PreviousWordStart(FBuffer, FCaret);
    case C::WordRight: return NextWordStart(FBuffer, FCaret);
    case C::DocumentStart: return 0;
    case C::DocumentEnd: return FBuffer.Length();
    case C::RowStart: return FView.RowStart(FView.RowOf(FCaret, FCaretAtRowEnd));
    case C::RowEnd: {
        // Far right of any wrapped row, yet within Qt's fixed-point range
        // (26.6 bits): a larger x would overflow into a negative one and
        // put the caret at the row's start.
        constexpr qreal BeyondAnyRow = 1e7;
        const TRowPos row = FView.RowOf(FCaret, FCaretAtRowEnd);
        // Under word wrap the row end is found by x and may be the offset where the next row
        // starts, which atRowEnd marks; without wrap it is the line's end.
        return FView.WordWrap() ? FView.OffsetInRow(row, BeyondAnyRow, &atRowEnd) : FView.RowEnd(row);
    }
    default: break;
    }
    // Up and down keep the caret's x, also where they find no row to go to.
    const qreal goal = FGoalX >= 0 ? FGoalX : FView.DocumentX(FCaret, FCaretAtRowEnd);
    FGoalX = goal;
    TRowPos row = FView.RowOf(FCaret, FCaretAtRowEnd);
    // A page is one row less than the visible rows, and at least one: 30 visible rows move 29.
    const int rows = command == C::PageUp || command == C::PageDown ? std::max(1, FView.VisibleRows() - 1) : 1;
    const bool down = command == C::LineDown || command == C::PageDown;
    int moved = 0;
    for (; moved < rows && (down ? FView.Next(row) : FView.Previous(row)); ++moved) {
    }
    // Page keys scroll by the rows moved, so the caret keeps its place on the screen.
    if (rows > 1)
        FView.ScrollRows(down ? moved : -moved);
    // With no row above or below, the caret goes to the text's start or end.
    if (moved == 0)
        return down ? FBuffer.Length() : 0;
    // The goal is kept in document coordinates and turned into a viewport x for this row.
    return FView.OffsetInRow(row, FView.ViewportX(goal), &atRowEnd);
}

void TMemo::MoveCaret(qsizetype offset, bool extend, bool atRowEnd)
{
    EndComposition();
    // The goal x is saved before and put back after the calls in between, so a run of up and down
    // keys keeps its x.
    const qreal goal = FGoalX;
    // The offset is moved to a cluster start, so the caret never sits inside a cluster or a
    // surrogate pair.
    FCaret = ClusterStart(FBuffer, Normalized(offset));
    // The row-end flag holds only when the adjustment left the offset unchanged.
    FCaretAtRowEnd = atRowEnd && FCaret == offset;
    if (!extend)
        FAnchor = FCaret;
    FUndo.Seal();
    ScrollCaretIntoView();
    SelectionChanged();
    FGoalX = goal;
}

void TMemo::DeleteBy(TEditCommand command)
{
    using C = TEditCommand;
    // With a selection, every delete command deletes just the selection.
    if (FAnchor != FCaret) {
        ReplaceSelectionByUser(QString(), TEditKind::Other);
        return;
    }
    qsizetype from = FCaret;
    qsizetype to = FCaret;
    TEditKind kind = TEditKind::Other;
    switch (command) {
    case C::DeleteBack:
        // Backspace removes one code point, with CR LF counted as one, while Delete removes a
        // whole cluster.
        from = CharacterStep(FBuffer, FCaret, -1);
        kind = TEditKind::DeleteBack;
        break;
    case C::DeleteForward:
        to = NextCluster(FBuffer, FCaret);
        kind = TEditKind::DeleteForward;
        break;
    case C::DeleteWordBack: from = PreviousWordStart(FBuffer, FCaret); break;
    case C::DeleteWordForward: to = NextWordStart(FBuffer, FCaret); break;
    default: return;
    }
    // At the text's start or end nothing is deleted and no undo step is recorded.
    if (from == to)
        return;
    ReplaceRange(from, to, QString(), kind);
    ScrollCaretIntoView();
}

void TMemo::TypeText(const QString &text)
{
    // Overtype replaces the character after the caret, never a line break.
    if (FOvertype && FAnchor == FCaret && FCaret < FBuffer.Length() && FBuffer.At(FCaret) != u'\r' &&
        FBuffer.At(FCaret) != u'\n') {
        ReplaceRange(FCaret, NextCluster(FBuffer, FCaret), text, TEditKind::Typing);
        ScrollCaretIntoView();
        return;
    }
    ReplaceSelectionByUser(text, TEditKind::Typing);
}

// ---------------------------------------------------------------------------
// Mouse

void TMemo::mousePressEvent(QMouseEvent *event)
{
    // The composition ends where it is before the click is placed.
    EndComposition();
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    setFocus(Qt::MouseFocusReason);
    // It is a third click when it follows a double click within the double-click interval and less
    // than the drag distance away from it.
    const bool tripleClick = FClicks == 2 && FLastClick.isValid() &&
                             FLastClick.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
                             (at - FLastClickAt).manhattanLength() < QApplication::startDragDistance();
    bool atRowEnd = false;
    const qsizetype offset = FView.OffsetAt(at, &atRowEnd);
    FSelecting = true;
    if (tripleClick) {
        FClicks = 3;
        FSelectionUnit = ClickedUnit(offset);
        Select(FSelectionUnit.first, FSelectionUnit.second);
    } else {
        FClicks = 1;
        // Shift extends the selection from the existing anchor.
        MoveCaret(offset, event->modifiers() & Qt::ShiftModifier, atRowEnd);
        FSelectionUnit = {FCaret, FCaret};
    }
    FGoalX = -1;
}

void TMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The double click starts the timer and keeps the point that the press test for a third click
    // compares against.
    FClicks = 2;
    FLastClick.start();
    FLastClickAt = event->position().toPoint();
    FSelecting = true;
    FSelectionUnit = ClickedUnit(OffsetAt(FLastClickAt));
    Select(FSelectionUnit.first, FSelectionUnit.second);
}

std::pair<qsizetype, qsizetype> TMemo::ClickedUnit(qsizetype offset) const
{
    // Two clicks select the word, widened to whole clusters; three select the whole line, its line
    // break included, up to the next line's start or the text's end.
    if (FClicks == 2) {
        const auto [first, last] = WordAt(FBuffer, offset);
        return {ClusterStart(FBuffer, first), ClusterEnd(FBuffer, last)};
    }
    if (FClicks == 3) {
        const int line = FLines.LineOf(offset);
        return {FLines.Start(line), line + 1 < FLines.Count() ? FLines.Start(line + 1) : FBuffer.Length()};
    }
    return {offset, offset};
}

void TMemo::ExtendMouseSelection(QPoint point)
{
    bool atRowEnd = false;
    // Dragging over the clicked word keeps it selected. With [10, 15) double-clicked, reaching
    // word [0, 4) gives anchor 15 and caret 0; reaching [20, 25) gives anchor 10 and caret 25.
    const qsizetype offset = ClusterStart(FBuffer, FView.OffsetAt(point, &atRowEnd));
    const std::pair<qsizetype, qsizetype> unit = ClickedUnit(offset);
    // The selection always covers the unit first clicked.
    if (unit.first < FSelectionUnit.first)
        FAnchor = FSelectionUnit.second, FCaret = unit.first;
    else
        FAnchor = FSelectionUnit.first, FCaret = std::max(unit.second, FSelectionUnit.second);
    FCaretAtRowEnd = atRowEnd && FCaret == offset;
    ScrollCaretIntoView();
    SelectionChanged();
}

void TMemo::mouseMoveEvent(QMouseEvent *event)
{
    if (!FSelecting || !(event->buttons() & Qt::LeftButton))
        return;
    FMouseAt = event->position().toPoint();
    ExtendMouseSelection(FMouseAt);
    // Outside the viewport, a 50 ms timer keeps scrolling and selecting while the mouse stays
    // still.
    if (viewport()->rect().contains(FMouseAt))
        FAutoScroll.stop();
    else if (!FAutoScroll.isActive())
        FAutoScroll.start(50, this);
}

void TMemo::AutoScroll()
{
    const QRect area = viewport()->rect();
    if (FMouseAt.y() < area.top())
        FView.ScrollRows(-1);
    else if (FMouseAt.y() > area.bottom())
        FView.ScrollRows(1);
    // Each tick scrolls one row, or eight average character widths sideways.
    const qreal step = 8 * FLayout.AverageCharWidth();
    if (FMouseAt.x() < area.left())
        ScrollHorizontally(-step);
    else if (FMouseAt.x() > area.right())
        ScrollHorizontally(step);
    // The y is clamped inside the view so the edge row gets selected, while the x may lie one
    // pixel outside the view.
    const QPoint inside(std::clamp(FMouseAt.x(), area.left() - 1, area.right() + 1),
                        std::clamp(FMouseAt.y(), area.top(), area.bottom()));
    ExtendMouseSelection(inside);
    SyncScrollBars();
    viewport()->update();
}

void TMemo::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing the left button ends the drag and offers the selection as the primary selection.
    if (event->button() == Qt::LeftButton && FSelecting) {
        FSelecting = false;
        FAutoScroll.stop();
        OfferPrimarySelection();
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
               !FReadOnly) {
        // A middle click places the caret where it is clicked and pastes the primary selection
        // there.
        MoveCaret(OffsetAt(event->position().toPoint()), false);
        PasteFrom(QClipboard::Selection);
    }
    // The handler hears every button's release, the left one included.
    if (OnMouseUp) {
        const QPoint at = event->position().toPoint();
        RunGuarded([&] { OnMouseUp(this, event->button(), ShiftOf(event->modifiers()), at.x(), at.y()); });
    }
}

void TMemo::wheelEvent(QWheelEvent *event)
{
    FWheelRest += event->angleDelta();
    const int lines = QApplication::wheelScrollLines();
    // angleDelta counts 120 per wheel notch; the remainder is kept for the next event, so three
    // high-resolution deltas of 40 make one notch. Each notch scrolls the system's number of
    // lines, and three times that many columns sideways.
    const int rows = FWheelRest.y() / 120 * lines;
    const int columns = FWheelRest.x() / 120 * lines * 3;
    FWheelRest = QPoint(FWheelRest.x() % 120, FWheelRest.y() % 120);
    if (rows != 0)
        FView.ScrollRows(-rows);
    if (columns != 0)
        ScrollHorizontally(-columns * FLayout.AverageCharWidth());
    SyncScrollBars();
    viewport()->update();
    event->accept();
}

void TMemo::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    const bool selection = SelLength() > 0;
    auto add = [&](const char *context, const char *text, bool enabled, auto action) {
        QAction *item = menu.addAction(QtText(context, text));
        item->setEnabled(enabled);
        // Each item calls its member function through RunGuarded.
        connect(item, &QAction::triggered, this, [this, action] { RunGuarded([&] { (this->*action)(); }); });
    };
    const char *context = "QWidgetTextControl";
    const bool clipboardText = !QGuiApplication::clipboard()->text().isEmpty();
    add(context, "&Undo", !FReadOnly && FUndo.CanUndo(), &TMemo::Undo);
    menu.addSeparator();
    add(context, "Cu&t", !FReadOnly && selection, &TMemo::CutToClipboard);
    add(context, "&Copy", selection, &TMemo::CopyToClipboard);
    add(context, "&Paste", !FReadOnly && clipboardText, &TMemo::PasteFromClipboard);
    add(context, "Delete", !FReadOnly && selection, &TMemo::ClearSelection);
    menu.addSeparator();
    add(context, "Select All", FBuffer.Length() > 0, &TMemo::SelectAll);
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------------------
// Dropped files

void TMemo::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is judged as a move: only drops with local files are accepted.
    dragMoveEvent(event);
}

void TMemo::dragMoveEvent(QDragMoveEvent *event)
{
    if (!LocalFilesOfDrop(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMemo::dropEvent(QDropEvent *event)
{
    const QStringList files = LocalFilesOfDrop(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Dropped files go to the handler; the control itself inserts nothing.
    if (OnDropFiles)
        RunGuarded([&] { OnDropFiles(files); });
}

TTextBuild::~TTextBuild()
{
    // Ending the build clears the flag, then tells the handler that the text is complete.
    FMemo.FBuilding = false;
    if (FMemo.OnTextBuilt)
        FMemo.OnTextBuilt();
}

void TTextBuild::Grown(qsizetype units) const
{
    // Hands the handler a view of the first units built so far, not a copy.
    if (FMemo.OnTextGrown)
        FMemo.OnTextGrown(QStringView(FText).first(units));
}

// The text is never shared and has no room before its first unit, so what
// lies after its last unit is all the room it has.
void TTextBuild::Fit(qsizetype more) const
{
    // When the room after the last unit is less than the growth, growing reallocates and moves the
    // units, so views from Grown would point at the old storage; OnTextMoving is called first.
    if (FText.capacity() - FText.size() < more && FMemo.OnTextMoving)
        FMemo.OnTextMoving();
}
