#include "texttools/StringFunctions.h"

#include <QStringView>
#include <algorithm>

#include "platform/files/TextFile.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Utf8Instead.h"
#include "platform/Dispatch.h"
#include "platform/edit/Memo.h"
#include "platform/System.h"
#include "platform/files/TextCodec.h"
#include "platform/progress/Progress.h"

TStringFunction *StringFunction = nullptr;

void CreateStringFunction()
{
    if (!StringFunction)
        StringFunction = new TStringFunction;
}

void FreeStringFunction()
{
    delete StringFunction;
    StringFunction = nullptr;
}

namespace {

const QString LineBreak = QStringLiteral("\r\n");
const QString LineCountTooSmall = QStringLiteral("每行的字符数必须至少为 1。");

// The tools work through the text in pieces of code units or lines,
// reporting their progress between pieces, so that a long one can be
// cancelled before it changes the document.
constexpr qsizetype ProgressPiece = 1 << 16;
constexpr qsizetype LinesPerProgressPiece = 1024;

// Calls work(from, to) on the pieces of [0, length).
template <typename Work>
void InPieces(qsizetype length, Work work, qsizetype piece = ProgressPiece)
{
    for (qsizetype from = 0; from < length; from += piece) {
        TProgress::Step(from, length);
        work(from, std::min(length, from + piece));
    }
}

// Calls visit with each line of text as the edit control counts lines:
// breaks are CR LF, a lone CR or a lone LF, and a last line that is empty
// is no line.
template <typename Visit>
void ForEachLine(QStringView text, Visit visit)
{
    const char16_t *begin = text.utf16();
    const char16_t *end = begin + text.size();
    const char16_t *lineStart = begin;
    for (const char16_t *p = begin; p != end; ++p) {
        if (*p != u'\r' && *p != u'\n')
            continue;
        visit(QStringView(lineStart, p));
        if (*p == u'\r' && p + 1 != end && p[1] == u'\n')
            ++p;
        lineStart = p + 1;
    }
    if (lineStart != end)
        visit(QStringView(lineStart, end));
}

// Line i as the edit control would give it; empty past the last line.
QString LineAt(QStringView text, int i)
{
    QString found;
    int index = 0;
    ForEachLine(text, [&](QStringView line) {
        if (index++ == i)
            found = line.toString();
    });
    return found;
}

int LineCount(QStringView text)
{
    int count = 0;
    ForEachLine(text, [&](QStringView) { ++count; });
    return count;
}

// Builds a new text by appending to one string: the build's text, when there
// is a build.
template <typename Append>
QString Built(qsizetype expectedSize, Append append, TTextBuild *build = nullptr)
{
    QString own;
    QString &result = build ? build->Text() : own;
    result.reserve(expectedSize);
    append(result);
    return result;
}

// Builds a new text from the control's lines, read whole one after the
// other; on large documents this is faster than reading the whole text and
// cutting it, which makes a second copy of the document. appendLine adds at
// most extraPerLine units besides the line's. A build is told what is built
// as it grows.
template <typename AppendLine>
QString BuiltFromLines(TMemo *memo, qsizetype extraPerLine, AppendLine appendLine, TTextBuild *build = nullptr)
{
    const int count = memo->Lines.Count();
    return Built(
        memo->GetTextLen() + count * extraPerLine,
        [&](QString &r) {
            InPieces(
                count,
                [&](qsizetype from, qsizetype to) {
                    for (int i = int(from); i < int(to); ++i) {
                        const QString line = memo->Lines[i];
                        if (build)
                            build->Fit(line.size() + extraPerLine);
                        appendLine(r, i, line);
                    }
                    if (build)
                        build->Grown(r.size());
                },
                LinesPerProgressPiece);
        },
        build);
}

// The run-time library's UpperCase and LowerCase: only the letters in
// [first, last] of ASCII change, by flipping bit 0x20. A build is told
// what is done as it grows.
QString FlipAsciiCase(QString s, char16_t first, char16_t last, TTextBuild *build)
{
    QString &text = build ? (build->Text() = std::move(s)) : s;
    char16_t *units = reinterpret_cast<char16_t *>(text.data());
    InPieces(text.size(), [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            if (units[i] >= first && units[i] <= last)
                units[i] ^= 0x20;
        if (build)
            build->Grown(to);
    });
    return text;
}

QString UpperCase(QString s, TTextBuild *build = nullptr)
{
    return FlipAsciiCase(std::move(s), u'a', u'z', build);
}

QString LowerCase(QString s, TTextBuild *build = nullptr)
{
    return FlipAsciiCase(std::move(s), u'A', u'Z', build);
}

template <typename InSet>
int CountOf(QStringView text, InSet inSet)
{
    const char16_t *units = text.utf16();
    qsizetype count = 0;
    InPieces(text.size(), [&](qsizetype from, qsizetype to) { count += std::count_if(units + from, units + to, inSet); });
    return int(count);
}

bool IsBlankCharacter(char16_t c)
{
    return c <= u' ';
}

// The run-time library's Trim test: empty after stripping blanks.
bool IsBlank(QStringView s)
{
    return std::all_of(s.utf16(), s.utf16() + s.size(), IsBlankCharacter);
}

// Removing every occurrence of each single character of a set, one after
// the other, gives the same as dropping the set's characters in one pass.
// A build is told what is done as it grows, once it differs from the text.
template <typename InSet>
QString Without(QStringView text, InSet inSet, TTextBuild *build = nullptr)
{
    QString own;
    QString &result = build ? build->Text() : own;
    result = QString(text.size(), Qt::Uninitialized);
    const char16_t *source = text.utf16();
    char16_t *const start = reinterpret_cast<char16_t *>(result.data());
    char16_t *target = start;
    InPieces(text.size(), [&](qsizetype from, qsizetype to) {
        target = std::remove_copy_if(source + from, source + to, target, inSet);
        if (build && target - start < to)
            build->Grown(target - start);
    });
    result.truncate(target - start);
    return result;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\u3000';
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Setting the text is not undoable; the control skips an equal text, and the
// length tells cheaply whether anything was removed.
template <typename InSet>
void SetTextWithout(TMemo *memo, InSet inSet)
{
    TTextBuild build(*memo);
    const QString text = memo->Text();
    const QString result = Without(text, inSet, &build);
    if (result.size() != text.size())
        memo->SetText(result);
}

void AppendJoined(QString &r, int, const QString &line)
{
    r += line;
}

QString JoinedLines(TMemo *memo)
{
    return BuiltFromLines(memo, 0, AppendJoined);
}

// Pieces of n characters from the start, the last one shorter; a surrogate
// pair that a cut would split stays whole in the earlier piece. The build is
// told what is built as it grows.
QString CutIntoLines(const QString &s, int n, TTextBuild &build)
{
    const qsizetype length = s.size();
    return Built(
        length + (length / n + 1) * LineBreak.size(),
        [&](QString &r) {
            for (qsizetype start = 0, reported = 0; start < length;) {
                if (start - reported >= ProgressPiece) {
                    TProgress::Step(start, length);
                    build.Grown(r.size());
                    reported = start;
                }
                qsizetype end = std::min(length, start + n);
                if (end < length && QChar::isHighSurrogate(s[end - 1].unicode()) &&
                    QChar::isLowSurrogate(s[end].unicode()))
                    ++end;
                build.Fit(end - start + LineBreak.size());
                r += QStringView(s).mid(start, end - start);
                r += LineBreak;
                start = end;
            }
        },
        &build);
}

// One undoable edit, made even when the text stays the same.
void ReplaceWhole(const TStringFunction &tools, TMemo *memo, const QString &text)
{
    memo->SelectAll();
    tools.ReplaceSelText(memo, text);
}

// The same with a text built from the control's lines, which may be written
// ahead by the recovery record as it grows.
template <typename AppendLine>
void ReplaceWholeByLines(const TStringFunction &tools, TMemo *memo, qsizetype extraPerLine, AppendLine appendLine)
{
    TTextBuild build(*memo);
    ReplaceWhole(tools, memo, BuiltFromLines(memo, extraPerLine, appendLine, &build));
}

// Replaces the selection by its mapped text and selects it again; with no
// selection the whole text is mapped.
template <typename Map>
void MapSelection(const TStringFunction &tools, TMemo *edit, Map map)
{
    const int start = edit->SelStart();
    const int length = edit->SelLength();
    const QString selected = edit->SelText();
    if (selected.isEmpty()) {
        TTextBuild build(*edit);
        ReplaceWhole(tools, edit, map(edit->Text(), &build));
        return;
    }
    tools.ReplaceSelText(edit, map(selected, nullptr));
    edit->SetSelStart(start);
    edit->SetSelLength(length);
}

} // namespace

void TStringFunction::ReplaceSelText(TMemo *Edit, const QString &s) const
{
    Edit->ReplaceSel(s, true);
}

void TStringFunction::UpperSelText(TMemo *Edit) const
{
    MapSelection(*this, Edit, UpperCase);
}

void TStringFunction::LowerSelText(TMemo *Edit) const
{
    MapSelection(*this, Edit, LowerCase);
}

void TStringFunction::UpperFistLetter(TMemo *Memo) const
{
    ReplaceWholeByLines(*this, Memo, LineBreak.size(), [this](QString &r, int, const QString &line) {
        r += Proper(line);
        r += LineBreak;
    });
}

void TStringFunction::ClearBlankLine(TMemo *Memo) const
{
    if (Memo->Lines.Count() <= 0)
        return;
    ReplaceWholeByLines(*this, Memo, LineBreak.size(), [](QString &r, int, const QString &line) {
        if (IsBlank(line))
            return;
        r += line;
        r += LineBreak;
    });
}

void TStringFunction::ClearBlankSpace(TMemo *Memo) const
{
    TTextBuild build(*Memo);
    ReplaceWhole(*this, Memo, Without(Memo->Text(), IsSpace, &build));
}

void TStringFunction::ClearNum(TMemo *Memo) const
{
    SetTextWithout(Memo, IsAsciiDigit);
}

void TStringFunction::ClearLetter(TMemo *Memo) const
{
    SetTextWithout(Memo, IsAsciiLetter);
}

void TStringFunction::InsertNumber(TMemo *Memo) const
{
    ReplaceWholeByLines(*this, Memo, 16, [](QString &r, int i, const QString &line) {
        r += QString::number(i);
        r += QLatin1String("    ");
        r += line;
        r += LineBreak;
    });
}

void TStringFunction::InsertString(TMemo *Memo, const QString &str) const
{
    const qsizetype extraPerLine = str.size() + LineBreak.size();
    ReplaceWholeByLines(*this, Memo, extraPerLine, [&](QString &r, int, const QString &line) {
        r += line;
        r += str;
        r += LineBreak;
    });
}

void TStringFunction::InsertComment(TMemo *Memo) const
{
    const QString selected = Memo->SelText();
    const int start = Memo->SelStart();
    const int length = Memo->SelLength();
    if (selected.isEmpty())
        return;
    Memo->SetSelText(QStringLiteral("//") + selected);
    Memo->SetSelStart(start);
    Memo->SetSelLength(length + 2);
}

// Each removal can change the lines that follow, so the lines are read from
// the text as it stands after the removals before them. The work is one pass
// over the text per line; no command calls this.
void TStringFunction::BatchReplaceString(TMemo *Memo) const
{
    QString text = Memo->Text();
    const int count = LineCount(text);
    for (int i = 0; i < count; ++i) {
        const QString pattern = LineAt(text, i);
        if (!pattern.isEmpty())
            text.remove(pattern, Qt::CaseSensitive);
    }
    Memo->SetText(text);
    ClearBlankSpace(Memo);
}

void TStringFunction::JustOneLine(TMemo *Memo) const
{
    ReplaceWholeByLines(*this, Memo, 0, AppendJoined);
}

void TStringFunction::ReLine(TMemo *Memo, int n) const
{
    if (n < 1) {
        Dialogs().MessageBox(Memo->window(), LineCountTooSmall, QString::fromUtf16(ApplicationTitle),
                             MB_ICONINFORMATION);
        return;
    }
    TTextBuild build(*Memo);
    const QString joined = JoinedLines(Memo);
    ReplaceWhole(*this, Memo, IsBlank(joined) ? QString() : CutIntoLines(joined, n, build));
}

// Written atomically: a failed write leaves an existing page as it was
// instead of a truncated one. A page the code page cannot hold is written
// as UTF-8 when the user agrees, never with "?".
void TStringFunction::TextToHtml(const QString &sTextFile, const QString &sHtmlFile) const
{
    const QString page = HtmlPage(DecodeText(ReadFileBytes(sTextFile), AnsiCodeset()).Text);
    TEncoding encoding = TEncoding::AnsiOf(AnsiCodeset());
    if (!CanEncode(page, encoding))
        encoding = ConfirmUtf8Instead(nullptr, encoding);
    WriteFileAtomically(sHtmlFile, EncodeText(page, encoding));
}

QString TStringFunction::Proper(const QString &s) const
{
    QString r = LowerCase(s);
    bool atWordStart = true;
    for (QChar &c : r) {
        if (atWordStart && IsLowerLetter(c))
            c = ToUpperLetter(c);
        atWordStart = c == u' ';
    }
    return r;
}

int TStringFunction::CNWordsCount(const QString &text) const
{
    return CountOf(text, [](char16_t c) { return c >= 0x7F; });
}

int TStringFunction::ENWordsCount(const QString &text) const
{
    return CountOf(text, [](char16_t c) { return c >= 0x21 && c <= 0x7E; });
}

bool TStringFunction::IsLowerLetter(QChar c) const
{
    return c.unicode() >= u'a' && c.unicode() <= u'z';
}

QChar TStringFunction::ToUpperLetter(QChar c) const
{
    return QChar(char16_t(c.unicode() & ~0x20));
}

QString HtmlPage(const QString &text)
{
    return Built(text.size() + text.size() / 4 + 64, [&](QString &page) {
        page += QLatin1String("<html>\r\n<body>\r\n");
        ForEachLine(text, [&](QStringView line) {
            page += line;
            page += QLatin1String("<br>\r\n");
        });
        page += QLatin1String("</body>\r\n</html>\r\n");
    });
}
