#include "search/Search.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <string>

#include "platform/edit/Memo.h"
#include "platform/progress/Progress.h"

namespace {

// Per code unit: the simple upper-case mapping (kept when it would leave the
// basic plane) and whether it is a word character (a letter or a decimal
// digit; surrogates and NUL are not).
struct TUnitTables {
    std::array<char16_t, 0x10000> Upper;
    std::array<bool, 0x10000> Word;
};

const TUnitTables &UnitTables()
{
    static const TUnitTables tables = [] {
        TUnitTables t;
        for (char32_t c = 0; c < 0x10000; ++c) {
            const char32_t upper = QChar::toUpper(c);
            t.Upper[c] = char16_t(upper < 0x10000 ? upper : c);
            switch (QChar::category(c)) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Modifier:
            case QChar::Letter_Other:
            case QChar::Number_DecimalDigit: t.Word[c] = true; break;
            default: t.Word[c] = false; break;
            }
        }
        return t;
    }();
    return tables;
}

bool IsDelimiter(char16_t unit)
{
    return !UnitTables().Word[unit];
}

// Candidate offsets from First to Last inclusive, in search order.
struct TCandidates {
    int First;
    int Last;
};

std::optional<TCandidates> CandidatesOf(int textLength, int selStart, int selLength, int searchLength, bool down)
{
    if (textLength <= 0 || searchLength == 0 || searchLength > textLength)
        return std::nullopt;
    const int lastStart = textLength - searchLength;
    if (down) {
        const qint64 first = qint64(selStart) + selLength;
        if (first > lastStart)
            return std::nullopt;
        return TCandidates{int(std::max<qint64>(first, 0)), lastStart};
    }
    const qint64 first = qint64(selStart) - searchLength;
    if (first < 0)
        return std::nullopt;
    return TCandidates{int(std::min<qint64>(first, lastStart)), 0};
}

// The search text under one set of rules, tested at candidate positions.
class TMatcher {
public:
    TMatcher(const QString &text, bool matchCase, bool wholeWord)
        : FText(reinterpret_cast<const char16_t *>(text.constData()), text.size()), FMatchCase(matchCase),
          FWholeWord(wholeWord)
    {
        if (!FMatchCase)
            for (char16_t &unit : FText)
                unit = UnitTables().Upper[unit];
    }

    int Length() const { return int(FText.size()); }

    // Whether the candidate at `at` is a match. at[Length()] must be readable
    // (the NUL after the text at its end); before is the code unit in front
    // of the candidate, or null at the start of the text.
    bool Accepts(const char16_t *at, const char16_t *before) const
    {
        for (std::size_t i = 0; i < FText.size(); ++i)
            if (Fold(at[i]) != FText[i])
                return false;
        return !FWholeWord || (IsDelimiter(at[FText.size()]) && (!before || IsDelimiter(*before)));
    }

    // Tests the candidates first..last (either direction) in units, where
    // units[k] is the code unit at offset base + k; the code unit in front of
    // each candidate past offset 0 and the one after each match are there.
    std::optional<int> Scan(const char16_t *units, int base, int first, int last) const
    {
        const int step = first <= last ? 1 : -1;
        const char16_t head = FText[0];
        for (int p = first;; p += step) {
            const char16_t *at = units + (p - base);
            if (Fold(*at) == head && Accepts(at, p > 0 ? at - 1 : nullptr))
                return p;
            if (p == last)
                return std::nullopt;
        }
    }

private:
    char16_t Fold(char16_t unit) const { return FMatchCase ? unit : UnitTables().Upper[unit]; }

    std::u16string FText;
    bool FMatchCase;
    bool FWholeWord;
};

TMatcher MatcherOf(const QString &text, TFindOptions options)
{
    return TMatcher(text, options & frMatchCase, options & frWholeWord);
}

const char16_t *UnitsOf(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

// The edit control is read in pieces that grow as the search goes on, so a
// near match costs little and a long search copies the text only once.
constexpr int FirstPieceLength = 4096;
constexpr int LongestPieceLength = 1 << 20;

// The first match from first to last, scanned a piece at a time so that a
// long scan reports its progress and can be cancelled.
std::optional<int> ScanWithProgress(const TMatcher &matcher, const char16_t *units, int first, int last)
{
    for (int start = first;; start += LongestPieceLength) {
        if (start != first)
            TProgress::Step(start, last);
        const int end = last - start < LongestPieceLength ? last : start + LongestPieceLength - 1;
        if (const auto found = matcher.Scan(units, 0, start, end))
            return found;
        if (end == last)
            return std::nullopt;
    }
}

std::optional<int> ScanEdit(const TMemo &edit, const TMatcher &matcher, TCandidates candidates)
{
    const int step = candidates.First <= candidates.Last ? 1 : -1;
    int pieceLength = FirstPieceLength;
    for (int first = candidates.First;;) {
        const int count = std::min(pieceLength, std::abs(candidates.Last - first) + 1);
        const int last = first + step * (count - 1);
        const int start = std::max(std::min(first, last) - 1, 0);
        const int end = std::max(first, last) + matcher.Length() + 1;
        // At the end of the text the piece's terminating NUL is the code unit
        // after a match.
        TProgress::Step(std::abs(first - candidates.First), std::abs(candidates.Last - candidates.First) + 1);
        const QString piece = edit.TextUnits(start, end - start);
        if (const auto found = matcher.Scan(UnitsOf(piece), start, first, last))
            return found;
        if (last == candidates.Last)
            return std::nullopt;
        first = last + step;
        pieceLength = std::min(pieceLength * 2, LongestPieceLength);
    }
}

} // namespace

std::optional<int> FindInBuffer(const char16_t *buffer, int bufferLength, int selStart, int selLength,
                                const QString &searchText, bool down, bool matchCase, bool wholeWord)
{
    const auto candidates = CandidatesOf(bufferLength, selStart, selLength, int(searchText.size()), down);
    if (!candidates)
        return std::nullopt;
    return TMatcher(searchText, matchCase, wholeWord).Scan(buffer, 0, candidates->First, candidates->Last);
}

bool FindInEdit(TMemo *edit, const QString &searchText, TFindOptions options)
{
    if (searchText.isEmpty())
        return false;
    const int textLength = edit->GetTextLen();
    const auto candidates =
        CandidatesOf(textLength, edit->SelStart(), edit->SelLength(), int(searchText.size()), options & frDown);
    if (!candidates)
        return false;
    const auto found = ScanEdit(*edit, MatcherOf(searchText, options), *candidates);
    if (!found)
        return false;
    edit->SetSelStart(*found);
    edit->SetSelLength(int(searchText.size()));
    return true;
}

void ReplaceAllInEdit(TMemo *edit, const QString &findText, const QString &replaceText, TFindOptions options)
{
    edit->SetSelStart(0);
    // The buffer is read in place and stays as it is until the new text is
    // ready: a cancel leaves it untouched, and only two copies of a large
    // text are ever held, the old and the new.
    const QStringView text = findText.isEmpty() ? QStringView() : edit->TextView();
    const char16_t *units = text.utf16();
    const int textLength = int(text.size());
    const int findLength = int(findText.size());
    const TMatcher matcher = MatcherOf(findText, options);
    // The text as it stands: `result`, followed by the old text from `next`.
    // What is built up to the last replacement stays; the recovery record
    // may write it meanwhile.
    TTextBuild build(*edit);
    QString &result = build.Text();
    result.reserve(text.size());
    int next = 0;
    // The old range that changes, and the length of its new text's end.
    int changeStart = -1;
    int changeEnd = 0;
    qsizetype resultAtChangeEnd = 0;
    int selStart = 0;
    int selLength = 0;
    auto nextMatch = [&]() -> std::optional<int> {
        if (findLength == 0 || next > textLength - findLength)
            return std::nullopt;
        // In front of the first candidate lies the text built so far.
        const char16_t *before = result.isEmpty() ? nullptr : UnitsOf(result) + result.size() - 1;
        if (matcher.Accepts(units + next, before))
            return next;
        if (next == textLength - findLength)
            return std::nullopt;
        return ScanWithProgress(matcher, units, next + 1, textLength - findLength);
    };
    int reported = 0;
    while (const auto found = nextMatch()) {
        if (next - reported >= FirstPieceLength * 16) {
            TProgress::Step(next, textLength);
            build.Grown(resultAtChangeEnd);
            reported = next;
        }
        build.Fit(*found - next + std::max(findLength, int(replaceText.size())));
        result.append(QStringView(units + next, *found - next));
        const QStringView occurrence(units + *found, findLength);
        if (occurrence == findText) {
            if (changeStart < 0)
                changeStart = *found;
            result.append(replaceText);
            changeEnd = *found + findLength;
            resultAtChangeEnd = result.size();
            selStart = int(result.size());
            selLength = 0;
        } else {
            result.append(occurrence);
            selStart = int(result.size()) - findLength;
            selLength = findLength;
        }
        next = *found + findLength;
    }

    if (changeStart >= 0) {
        // The whole new text takes the old one's place, which is then freed:
        // a replacement of the changed range alone would first grow the
        // buffer to hold both.
        result.truncate(resultAtChangeEnd);
        build.Fit(textLength - changeEnd);
        result.append(text.sliced(changeEnd));
        edit->SelectAll();
        edit->ReplaceSel(result, false);
    }
    edit->SetSelStart(selStart);
    edit->SetSelLength(selLength);
    edit->ScrollToTop();
}
