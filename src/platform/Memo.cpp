/*
 * Makes a Scintilla editor act as a plain multi-line edit control addressed by UTF-16 offsets
 * while its buffer holds UTF-8. PositionOf and OffsetOf translate between UTF-16 offsets and byte
 * positions through the component's UTF-16 line index, and every offset-based method relies on
 * them. Program-made changes are wrapped in scoped guards: one lifts read-only, one holds back
 * change notifications and sets the modified flag, one suspends the line index and wrapping for
 * large changes, and one drops undo history. Key, mouse and drop events are forwarded to handler
 * callbacks, each run under RunGuarded.
 */
#include "platform/Memo.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <algorithm>
#include <optional>
#include <set>

#include "platform/Dispatch.h"
#include "platform/Exceptions.h"
#include "platform/System.h"

namespace {

// Converts a position or count to the unsigned wParam that SendScintilla takes.
unsigned long U(long value)
{
    return static_cast<unsigned long>(value);
}

// Key codes of the classic virtual-key set, which the window's key handler
// tests.
quint16 VirtualKeyOf(const QKeyEvent *event)
{
    const int key = event->key();
    // For letters and digits the Qt key codes equal the virtual-key codes, so 'A' gives 0x41.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint16(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return quint16(key);
    // F1 gives 0x70, so F5 gives 0x74 and F24 gives 0x87.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return quint16(0x70 + key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    // Keys not listed give 0.
    default: return 0;
    }
}

TShiftState ShiftOf(Qt::KeyboardModifiers modifiers)
{
    TShiftState state = 0;
    if (modifiers & Qt::ShiftModifier)
        state |= ssShift;
    if (modifiers & Qt::ControlModifier)
        state |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        state |= ssAlt;
    return state;
}

// The character a key produces, as one UTF-16 code unit; Ctrl with a letter
// gives the control character 1 to 26 whatever the platform reports. 0 when
// the key gives no single character.
char16_t CharacterOf(const QKeyEvent *event)
{
    const auto modifiers = event->modifiers();
    // Ctrl+A gives 1 and Ctrl+Z gives 26; Ctrl together with Alt falls through to the reported
    // text.
    if ((modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z)
        return char16_t(event->key() - Qt::Key_A + 1);
    const QString text = event->text();
    // Text of more than one unit, such as a surrogate pair, gives 0.
    return text.size() == 1 ? text[0].unicode() : 0;
}

// The commands of a plain multi-line edit control; every other binding of the
// component (line cut, duplicate, transpose, case changes, zoom, ...) is
// removed so that those keys reach the window's menu.
const std::set<int> &PlainEditingCommands()
{
    using C = QsciCommand;
    // Built once on first use and shared by every memo.
    static const std::set<int> commands = {
        C::LineDown,      C::LineDownExtend,      C::LineUp,        C::LineUpExtend,    C::CharLeft,
        C::CharLeftExtend, C::CharRight,          C::CharRightExtend, C::WordLeft,      C::WordLeftExtend,
        C::WordRight,     C::WordRightExtend,     C::VCHome,        C::VCHomeExtend,    C::VCHomeWrap,
        C::VCHomeWrapExtend, C::Home,             C::HomeExtend,    C::LineEnd,         C::LineEndExtend,
        C::LineEndWrap,   C::LineEndWrapExtend,   C::DocumentStart, C::DocumentStartExtend, C::DocumentEnd,
        C::DocumentEndExtend, C::PageUp,          C::PageUpExtend,  C::PageDown,        C::PageDownExtend,
        C::Delete,        C::DeleteBack,          C::Undo,          C::Redo,            C::SelectionCut,
        C::SelectionCopy, C::Paste,               C::SelectAll,     C::Newline,         C::EditToggleOvertype,
        C::Cancel,        C::Tab,
    };
    return commands;
}

bool HasLocalFiles(const QMimeData *mime)
{
    // A drop counts as files when at least one URL is local; dropEvent skips the non-local ones.
    if (!mime || !mime->hasUrls())
        return false;
    const auto urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); });
}

// Read-only keeps the user from typing, not the program from changing the text.
class TEditUnlock {
public:
    explicit TEditUnlock(TMemo &memo) : FMemo(memo), FWasReadOnly(memo.ReadOnly())
    {
        // Only a control that was read-only is unlocked and later relocked, so a writable control
        // is left untouched.
        if (FWasReadOnly)
            FMemo.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 0UL, 0L);
    }
    ~TEditUnlock()
    {
        if (FWasReadOnly)
            FMemo.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1UL, 0L);
    }
    TEditUnlock(const TEditUnlock &) = delete;
    TEditUnlock &operator=(const TEditUnlock &) = delete;

private:
    TMemo &FMemo;
    bool FWasReadOnly;
};

// A change made by the program itself: the component would copy the whole
// changed text into a notification for every such change, which costs more
// than the change on large documents, so notifications are held back and the
// modified flag is set here instead.
class TProgramChange {
public:
    explicit TProgramChange(TMemo &memo, bool &modified)
        : FMemo(memo), FModified(modified), FMask(memo.SendScintilla(QsciScintillaBase::SCI_GETMODEVENTMASK))
    {
        // A mask of 0 stops every modification notification, including the SCN_MODIFIED handler
        // the constructor connects, which is why the destructor sets the flag itself.
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL, 0L);
    }
    ~TProgramChange()
    {
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, static_cast<unsigned long>(FMask), 0L);
        // Set whenever the guard ends, including when the change threw.
        FModified = true;
    }
    TProgramChange(const TProgramChange &) = delete;
    TProgramChange &operator=(const TProgramChange &) = delete;

private:
    TMemo &FMemo;
    bool &FModified;
    long FMask;
};

// A large change: the UTF-16 line index is built in one pass afterwards, far
// faster than keeping it up to date through the change, and word wrap is off
// while the text goes in (wrapping it at once would lay out every line; once
// switched back on, the component wraps lazily, visible lines first).
class TBulkChange {
public:
    explicit TBulkChange(TMemo &memo) : FMemo(memo), FWrapMode(Send(QsciScintillaBase::SCI_GETWRAPMODE))
    {
        // Released so the component does not update the UTF-16 index on each edit during the
        // change.
        Send(QsciScintillaBase::SCI_RELEASELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
        Send(QsciScintillaBase::SCI_SETWRAPMODE, QsciScintillaBase::SC_WRAP_NONE);
    }
    ~TBulkChange()
    {
        // Allocating again rebuilds the index over the whole text; PositionOf, OffsetOf and
        // GetTextLen depend on it.
        Send(QsciScintillaBase::SCI_ALLOCATELINECHARACTERINDEX, QsciScintillaBase::SC_LINECHARACTERINDEX_UTF16);
        Send(QsciScintillaBase::SCI_SETWRAPMODE, FWrapMode);
    }
    TBulkChange(const TBulkChange &) = delete;
    TBulkChange &operator=(const TBulkChange &) = delete;

    // Below this many bytes changed, the two passes over the whole text cost
    // more than they save.
    static constexpr long Threshold = 1 << 16;

private:
    long Send(unsigned msg, long wParam = 0) const { return FMemo.SendScintilla(msg, U(wParam), 0L); }

    TMemo &FMemo;
    long FWrapMode;
};

// An edit that cannot be undone: earlier undo steps would no longer fit the
// text, so the history is emptied.
class TUndoOff {
public:
    explicit TUndoOff(TMemo &memo) : FMemo(memo)
    {
        // Collection is off during the edit; on leaving, the buffer is emptied before collection
        // resumes, so no earlier step can be replayed against the new text.
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL, 0L);
    }
    ~TUndoOff()
    {
        // Emptied before collection resumes, so nothing recorded from the edit itself remains.
        FMemo.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER, 0UL, 0L);
        FMemo.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL, 0L);
    }
    TUndoOff(const TUndoOff &) = delete;
    TUndoOff &operator=(const TUndoOff &) = delete;

private:
    TMemo &FMemo;
};

} // namespace

// ---------------------------------------------------------------------------
// Lines

int TMemoLines::Count() const
{
    const long lines = FMemo.Send(QsciScintillaBase::SCI_GETLINECOUNT);
    const long lastStart = FMemo.Send(QsciScintillaBase::SCI_POSITIONFROMLINE, lines - 1);
    // The component counts an empty line after a final break: "a\r\nb\r\n" has 3 lines, the last
    // starting at the text's length, so Count gives 2; empty text gives 0.
    const bool lastEmpty = lastStart == FMemo.Send(QsciScintillaBase::SCI_GETLENGTH);
    return int(lastEmpty ? lines - 1 : lines);
}

QString TMemoLines::operator[](int i) const
{
    const long lines = FMemo.Send(QsciScintillaBase::SCI_GETLINECOUNT);
    // An index out of range gives an empty string; a line's text never includes its break.
    if (i < 0 || i >= lines)
        return {};
    return FMemo.TextRange(FMemo.Send(QsciScintillaBase::SCI_POSITIONFROMLINE, i),
                           FMemo.Send(QsciScintillaBase::SCI_GETLINEENDPOSITION, i));
}

QString TMemoLines::Text() const
{
    return FMemo.Text();
}

void TMemoLines::LoadFromFile(const QString &path)
{
    TFileContent file = ReadFileContent(path, MaxFileBytesForText(TMemo::Capacity));
    // The read is limited to the byte count derived from Capacity, and decoding is given the ANSI
    // and legacy code sets.
    TDecodedUtf8 decoded = DecodeTextToUtf8(file.Bytes, AnsiCodeset(), LegacyCodeset());
    // UTF-8 never has fewer bytes than UTF-16 has code units.
    if (decoded.Utf8.size() > TMemo::Capacity)
        throw EOutOfResources(QStringLiteral("Text exceeds memo capacity"));
    // The stored encoding, breaks and identity change only after the text is in, so a failed read,
    // decode or capacity check leaves them as they were.
    FMemo.ReplaceAll(decoded.Utf8);
    FEncoding = decoded.Encoding;
    FLineBreaks = decoded.LineBreaks;
    FFile = file.Identity;
    FLastLoadHadSubstitutes = decoded.HadSubstitutes;
}

// Other encodings are encoded from the UTF-16 text with the stored encoding and breaks; both
// branches keep the written file's identity in FFile.
void TMemoLines::SaveToFile(const QString &path)
{
    // The control holds UTF-8: a UTF-8 document is written from its buffer.
    if (IsUtf8Encoding(FEncoding))
        FFile = WriteFileAtomically(path, SignatureOf(FEncoding), WithLineBreaks(FMemo.Utf8View(), FLineBreaks));
    else
        FFile = WriteFileAtomically(path, EncodeText(FMemo.Text(), FEncoding, FLineBreaks));
}

void TMemoLines::Clear()
{
    // Goes through SetText, so clearing an already empty control changes nothing and leaves undo
    // history and the modified flag alone.
    FMemo.SetText(QString());
}

// ---------------------------------------------------------------------------
// The control

TMemo::TMemo(QWidget *parent) : QsciScintilla(parent)
{
    // Until a file is loaded, the encoding is the ANSI code set's.
    Lines.SetEncoding(TEncoding::AnsiOf(AnsiCodeset()));
    setUtf8(true);
    // Typed breaks are CR LF, and pasted text has its breaks converted to CR LF.
    Send(SCI_SETEOLMODE, SC_EOL_CRLF);
    Send(SCI_SETPASTECONVERTENDINGS, 1);
    // The UTF-16 line index must exist before any offset conversion; TBulkChange releases it and
    // rebuilds it around large changes.
    Send(SCI_ALLOCATELINECHARACTERINDEX, SC_LINECHARACTERINDEX_UTF16);
    // Margins 0 to 4 get zero width, so no line numbers or markers take space.
    for (unsigned long margin = 0; margin < 5; ++margin)
        Send(SCI_SETMARGINWIDTHN, margin, 0L);
    Send(SCI_SETMARGINLEFT, 0, 2L);
    Send(SCI_SETUSETABS, 1);
    Send(SCI_SETTABWIDTH, 8);
    // The scroll width starts at 1 pixel and, with tracking on, grows to the widest line shown.
    Send(SCI_SETSCROLLWIDTH, 1);
    Send(SCI_SETSCROLLWIDTHTRACKING, 1);
    // Alt+drag would make a rectangular selection, which a plain edit
    // control does not have.
    Send(SCI_SETRECTANGULARSELECTIONMODIFIER, SCMOD_SUPER);
    RestrictKeysToPlainEditing();
    SetScrollBars(ssVertical);
    SetFont(FFont);
    // Only insertions and deletions set FModified. Program changes do not pass through here,
    // because TProgramChange masks these events and sets the flag itself.
    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int, int type, const char *, int, int, int, int, int, int, int) {
                if (type & (SC_MOD_INSERTTEXT | SC_MOD_DELETETEXT))
                    FModified = true;
            });
}

long TMemo::Send(unsigned msg, unsigned long wParam, long lParam) const
{
    return SendScintilla(msg, wParam, lParam);
}

long TMemo::Send(unsigned msg, unsigned long wParam, const char *lParam) const
{
    return SendScintilla(msg, uintptr_t(wParam), lParam);
}

void TMemo::RestrictKeysToPlainEditing()
{
    for (QsciCommand *command : standardCommands()->commands()) {
        if (!PlainEditingCommands().count(command->command())) {
            command->setKey(0);
            command->setAlternateKey(0);
        }
    }
}

long TMemo::PositionOf(int offset) const
{
    // Offsets are clamped: -5 gives position 0, and an offset past the end gives the text's end.
    offset = std::clamp(offset, 0, GetTextLen());
    const long line = Send(SCI_LINEFROMINDEXPOSITION, U(offset), long(SC_LINECHARACTERINDEX_UTF16));
    const long lineStart = Send(SCI_POSITIONFROMLINE, U(line));
    const long lineEnd = Send(SCI_POSITIONFROMLINE, U(line + 1));
    // remaining is the offset's distance in UTF-16 units from the line's start.
    int remaining = offset - int(Send(SCI_INDEXPOSITIONFROMLINE, U(line), long(SC_LINECHARACTERINDEX_UTF16)));
    if (remaining <= 0)
        return lineStart;
    // Walk the line's UTF-8 bytes; a 4-byte sequence is two UTF-16 units, and
    // an offset inside such a pair stops at the pair's start.
    const auto *p = reinterpret_cast<const unsigned char *>(
        reinterpret_cast<const char *>(Send(SCI_GETRANGEPOINTER, U(lineStart), lineEnd - lineStart)));
    long pos = lineStart;
    while (remaining > 0 && pos < lineEnd) {
        const unsigned char lead = p[pos - lineStart];
        // Line "aé😀": offset 2 walks 'a' (1 byte) and 'é' (2 bytes) to byte 3, and offset 3 also
        // stops at byte 3 because the emoji needs 2 units; a stray continuation byte counts as one
        // byte of one unit.
        const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        const int units = length == 4 ? 2 : 1;
        if (units > remaining)
            break;
        remaining -= units;
        pos += length;
    }
    return pos;
}

int TMemo::OffsetOf(long position) const
{
    const long line = Send(SCI_LINEFROMPOSITION, U(position));
    const long lineStart = Send(SCI_POSITIONFROMLINE, U(line));
    // The line's UTF-16 start plus the units from the line start to the position; for example,
    // byte position 3 on a first line "aé" gives 0 + 2.
    return int(Send(SCI_INDEXPOSITIONFROMLINE, U(line), long(SC_LINECHARACTERINDEX_UTF16)) +
               Send(SCI_COUNTCODEUNITS, U(lineStart), position));
}

long TMemo::SelectionStartPosition() const
{
    return Send(SCI_GETSELECTIONSTART);
}

long TMemo::SelectionEndPosition() const
{
    return Send(SCI_GETSELECTIONEND);
}

QString TMemo::TextRange(long start, long end) const
{
    // An empty or reversed range gives an empty string without touching the buffer.
    if (end <= start)
        return {};
    // The pointer is into the component's buffer, so the bytes are copied into the QString at
    // once.
    const char *p = reinterpret_cast<const char *>(Send(SCI_GETRANGEPOINTER, U(start), end - start));
    return QString::fromUtf8(p, end - start);
}

QByteArrayView TMemo::Utf8View() const
{
    const long length = Send(SCI_GETLENGTH);
    // Empty text gives an empty view rather than a pointer into the buffer.
    if (length == 0)
        return {};
    // The view points into the component's buffer and goes stale on any change; SaveToFile,
    // SetText and Text use it at once.
    return QByteArrayView(reinterpret_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER)), length);
}

QString TMemo::Text() const
{
    return QString::fromUtf8(Utf8View());
}

int TMemo::GetTextLen() const
{
    const long lines = Send(SCI_GETLINECOUNT);
    const long lastStart = Send(SCI_POSITIONFROMLINE, U(lines - 1));
    // The total UTF-16 length is the last line's start index plus the units in the last line.
    return int(Send(SCI_INDEXPOSITIONFROMLINE, U(lines - 1), long(SC_LINECHARACTERINDEX_UTF16)) +
               Send(SCI_COUNTCODEUNITS, U(lastStart), Send(SCI_GETLENGTH)));
}

QString TMemo::TextUnits(int offset, int length) const
{
    const int total = GetTextLen();
    const int start = std::clamp(offset, 0, total);
    // The end is kept between start and total, so a negative length gives an empty result.
    const int end = std::clamp(offset + std::max(length, 0), start, total);
    // Positions fall on whole characters: read from the start of a surrogate
    // pair that the range cuts, to the end of one that it cuts, then trim.
    const long startPos = PositionOf(start);
    // Reading to PositionOf(end + 1) takes in the second half of a pair cut at end; offset 0,
    // length 1 over one emoji reads its 4 bytes (2 units) and mid keeps 1.
    const long endPos = end < total ? PositionOf(end + 1) : Send(SCI_GETLENGTH);
    const QString units = TextRange(startPos, endPos);
    // start - OffsetOf(startPos) is 1 when start falls inside a pair, because PositionOf moved
    // startPos back to the pair's start.
    return units.mid(start - OffsetOf(startPos), end - start);
}

void TMemo::ReplaceAll(const QByteArray &utf8)
{
    // Guards end in reverse order: the bulk guard inside the braces rebuilds the index first, then
    // undo history is emptied, then notifications return and FModified is set, and read-only is
    // restored last.
    TEditUnlock unlock(*this);
    TProgramChange change(*this, FModified);
    TUndoOff undoOff(*this);
    {
        TBulkChange bulk(*this);
        Send(SCI_CLEARALL);
        // Allocating the final size plus a terminator first keeps the buffer from growing step by
        // step while appending.
        Send(SCI_ALLOCATE, U(utf8.size() + 1));
        Send(SCI_APPENDTEXT, U(utf8.size()), utf8.constData());
    }
    // Moving the caret to the start also drops any selection.
    Send(SCI_GOTOPOS, 0);
}

void TMemo::SetText(const QString &text)
{
    // Capacity is compared with UTF-16 units here, while LoadFromFile compares UTF-8 bytes.
    if (text.size() > Capacity)
        throw EOutOfResources(QStringLiteral("Text exceeds memo capacity"));
    const QByteArray utf8 = text.toUtf8();
    // Identical text is not replaced, so undo history and the modified flag stay as they were.
    if (utf8 != Utf8View())
        ReplaceAll(utf8);
}

int TMemo::SelStart() const
{
    return OffsetOf(SelectionStartPosition());
}

void TMemo::SetSelStart(int offset)
{
    const long pos = PositionOf(offset);
    // Collapses the selection to the caret at that offset.
    Send(SCI_SETSEL, U(pos), pos);
}

int TMemo::SelLength() const
{
    return OffsetOf(SelectionEndPosition()) - SelStart();
}

void TMemo::SetSelLength(int length)
{
    const int start = SelStart();
    // The new length counts from the current selection start, and a negative length gives an empty
    // selection.
    SetSel(start, start + std::max(length, 0));
    Send(SCI_SCROLLCARET);
}

QString TMemo::SelText() const
{
    return TextRange(SelectionStartPosition(), SelectionEndPosition());
}

void TMemo::SetSelText(const QString &text)
{
    ReplaceSel(text, false);
}

void TMemo::SelectAll()
{
    Send(SCI_SELECTALL);
}

QPoint TMemo::CaretPos() const
{
    const long start = SelectionStartPosition();
    const long line = Send(SCI_LINEFROMPOSITION, U(start));
    const long lineStart = Send(SCI_POSITIONFROMLINE, U(line));
    // The column counts UTF-16 units from the line start; both coordinates are zero-based.
    return QPoint(int(Send(SCI_COUNTCODEUNITS, U(lineStart), start)), int(line));
}

void TMemo::SetModified(bool modified)
{
    FModified = modified;
    // Setting unmodified also marks the component's save point; setting modified touches only the
    // flag.
    if (!modified)
        Send(SCI_SETSAVEPOINT);
}

bool TMemo::ReadOnly() const
{
    return Send(SCI_GETREADONLY) != 0;
}

void TMemo::SetReadOnly(bool readOnly)
{
    Send(SCI_SETREADONLY, readOnly ? 1 : 0);
}

bool TMemo::WordWrap() const
{
    return Send(SCI_GETWRAPMODE) != SC_WRAP_NONE;
}

void TMemo::SetWordWrap(bool wrap)
{
    Send(SCI_SETWRAPMODE, wrap ? SC_WRAP_WORD : SC_WRAP_NONE);
}

void TMemo::SetScrollBars(TScrollStyle style)
{
    FScrollBars = style;
    // Only ssBoth shows the horizontal bar; the vertical bar is not set here.
    Send(SCI_SETHSCROLLBAR, style == ssBoth ? 1 : 0);
}

void TMemo::SetFont(const TFont &font)
{
    FFont = font;
    setFont(font.ToQFont());
    setColor(font.Color);
}

void TMemo::SetHideSelection(bool hide)
{
    FHideSelection = hide;
    // Only turning hiding off sends a message here; focusOutEvent repeats it whenever the control
    // loses focus.
    if (!hide)
        Send(SCI_HIDESELECTION, 0);
}

void TMemo::Undo()
{
    TEditUnlock unlock(*this);
    TProgramChange change(*this, FModified);
    // Undo may bring back a whole document replaced earlier, so it always takes the bulk path, and
    // read-only does not block it.
    TBulkChange bulk(*this);
    Send(SCI_UNDO);
}

void TMemo::Redo()
{
    TEditUnlock unlock(*this);
    TProgramChange change(*this, FModified);
    TBulkChange bulk(*this);
    Send(SCI_REDO);
}

// The context menu's and the keys' undo and redo, which may take back a
// change of the whole document, take the same path.
void TMemo::undo()
{
    Undo();
}

void TMemo::redo()
{
    Redo();
}

void TMemo::CutToClipboard()
{
    Send(SCI_CUT);
}

void TMemo::CopyToClipboard()
{
    Send(SCI_COPY);
}

void TMemo::PasteFromClipboard()
{
    Send(SCI_PASTE);
}

void TMemo::ClearSelection()
{
    // The component would delete the character after the caret.
    if (Send(SCI_GETSELECTIONEMPTY))
        return;
    Send(SCI_CLEAR);
}

void TMemo::SetSel(int start, int end)
{
    const int length = GetTextLen();
    // A negative end selects to the end of the text, so SetSel(0, -1) selects everything.
    if (end < 0)
        end = length;
    Send(SCI_SETSEL, U(PositionOf(start)), PositionOf(end));
}

int TMemo::LineIndex(int line) const
{
    // A negative line means the caret's line; a line past the last gives -1.
    if (line < 0)
        line = int(Send(SCI_LINEFROMPOSITION, U(Send(SCI_GETCURRENTPOS))));
    if (line >= Send(SCI_GETLINECOUNT))
        return -1;
    return int(Send(SCI_INDEXPOSITIONFROMLINE, U(line), long(SC_LINECHARACTERINDEX_UTF16)));
}

int TMemo::LineFromChar(int offset) const
{
    // A negative offset gives the line of the selection start; a larger offset is capped at the
    // text length.
    if (offset < 0)
        return int(Send(SCI_LINEFROMPOSITION, U(SelectionStartPosition())));
    return int(Send(SCI_LINEFROMINDEXPOSITION, U(std::min(offset, GetTextLen())),
                    long(SC_LINECHARACTERINDEX_UTF16)));
}

int TMemo::LineLength(int offset) const
{
    const long line = LineFromChar(offset);
    const long start = Send(SCI_POSITIONFROMLINE, U(line));
    // The length is in UTF-16 units and excludes the line break.
    return int(Send(SCI_COUNTCODEUNITS, U(start), Send(SCI_GETLINEENDPOSITION, U(line))));
}

void TMemo::ScrollToTop()
{
    Send(SCI_SETFIRSTVISIBLELINE, 0);
}

void TMemo::ReplaceSel(const QString &text, bool canUndo)
{
    // Checks the UTF-16 length after the replacement: the current length minus the selection plus
    // the new text.
    if (GetTextLen() - SelLength() + text.size() > Capacity)
        throw EOutOfResources(QStringLiteral("Text exceeds memo capacity"));
    const QByteArray bytes = text.toUtf8();
    TEditUnlock unlock(*this);
    TProgramChange change(*this, FModified);
    auto replace = [&] {
        // The target is set to the selection, so SCI_REPLACETARGET replaces exactly it and leaves
        // the inserted range as the new target.
        Send(SCI_TARGETFROMSELECTION);
        {
            // Uses the larger of the inserted and the replaced byte counts against the 65536
            // threshold; for example, 70000 new bytes, or deleting 65536, take the bulk path. The
            // braces end the guard before the caret is placed and scrolled.
            const bool large = std::max(long(bytes.size()), SelectionEndPosition() - SelectionStartPosition()) >=
                               TBulkChange::Threshold;
            std::optional<TBulkChange> bulk;
            if (large)
                bulk.emplace(*this);
            Send(SCI_REPLACETARGET, U(bytes.size()), bytes.constData());
        }
        const long end = Send(SCI_GETTARGETEND);
        Send(SCI_SETSEL, U(end), end);
        Send(SCI_SCROLLCARET);
    };
    if (canUndo) {
        // Grouped so that one undo takes back the whole replacement.
        Send(SCI_BEGINUNDOACTION);
        replace();
        Send(SCI_ENDUNDOACTION);
    } else {
        TUndoOff undoOff(*this);
        replace();
    }
}

// ---------------------------------------------------------------------------
// Events

void TMemo::keyPressEvent(QKeyEvent *event)
{
    // Each handler runs under RunGuarded, so an error in it shows the error box and the key is
    // still processed.
    quint16 key = VirtualKeyOf(event);
    const TShiftState shift = ShiftOf(event->modifiers());
    if (OnKeyDown)
        RunGuarded([&] { OnKeyDown(this, key, shift); });
    char16_t character = CharacterOf(event);
    if (character != 0 && OnKeyPress) {
        RunGuarded([&] { OnKeyPress(this, character); });
        // When the character is 0 after OnKeyPress ran, the key is taken as swallowed and never
        // reaches the editor.
        if (character == 0) {
            event->accept();
            return;
        }
    }
    // Undo and redo keys go through Undo and Redo to get the same guards; in a read-only control
    // they are accepted and do nothing.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (!ReadOnly())
            event->matches(QKeySequence::Undo) ? Undo() : Redo();
        event->accept();
        return;
    }
    // Tab replaces the selection by a tab, as in a plain edit control (the
    // component would indent a selection of several lines).
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !ReadOnly()) {
        Send(SCI_REPLACESEL, 0, "\t");
        event->accept();
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

void TMemo::keyReleaseEvent(QKeyEvent *event)
{
    QsciScintilla::keyReleaseEvent(event);
    // Auto-repeat releases reach the component but not OnKeyUp, so the handler sees one release
    // per physical press.
    if (event->isAutoRepeat())
        return;
    quint16 key = VirtualKeyOf(event);
    if (OnKeyUp)
        RunGuarded([&] { OnKeyUp(this, key, ShiftOf(event->modifiers())); });
}

void TMemo::mouseReleaseEvent(QMouseEvent *event)
{
    // The component handles the release first, so the handler sees the selection the click made.
    QsciScintilla::mouseReleaseEvent(event);
    if (OnMouseUp) {
        const QPoint at = event->position().toPoint();
        RunGuarded([&] { OnMouseUp(this, event->button(), ShiftOf(event->modifiers()), at.x(), at.y()); });
    }
}

void TMemo::dragEnterEvent(QDragEnterEvent *event)
{
    // Local files are accepted so that the drop reaches dropEvent; other data keeps the
    // component's own drag behaviour.
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QsciScintilla::dragEnterEvent(event);
}

void TMemo::dragMoveEvent(QDragMoveEvent *event)
{
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        QsciScintilla::dragMoveEvent(event);
}

void TMemo::dropEvent(QDropEvent *event)
{
    if (!HasLocalFiles(event->mimeData())) {
        QsciScintilla::dropEvent(event);
        return;
    }
    // The drop is accepted even when no OnDropFiles is set; non-local URLs in the same drop are
    // skipped.
    event->acceptProposedAction();
    QStringList files;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << LocalFileOfUrl(url);
    if (OnDropFiles)
        RunGuarded([&] { OnDropFiles(files); });
}

void TMemo::focusOutEvent(QFocusEvent *event)
{
    QsciScintilla::focusOutEvent(event);
    // Sent after the component's own focus handling, so the selection stays visible without focus
    // unless hiding was asked for.
    if (!FHideSelection)
        Send(SCI_HIDESELECTION, 0);
}
