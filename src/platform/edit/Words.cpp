#include "platform/edit/Words.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <memory>
#include <unicode/ubrk.h>

#include "platform/edit/TextBuffer.h"

namespace {

// Units the iterator sees on either side of the offset: several words of
// any dictionary, a fraction of a long line.
constexpr qsizetype DictionaryReach = 256;

char32_t CodePointAt(const TTextBuffer &buffer, qsizetype offset)
{
    const char16_t unit = buffer.At(offset);
    if (QChar::isHighSurrogate(unit) && offset + 1 < buffer.Length() && QChar::isLowSurrogate(buffer.At(offset + 1)))
        return QChar::surrogateToUcs4(unit, buffer.At(offset + 1));
    if (QChar::isLowSurrogate(unit) && offset > 0 && QChar::isHighSurrogate(buffer.At(offset - 1)))
        return QChar::surrogateToUcs4(buffer.At(offset - 1), unit);
    return unit;
}

bool IsDictionaryScript(char32_t codePoint)
{
    switch (QChar::script(codePoint)) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar: return true;
    default: return false;
    }
}

// A place the dictionary decides: text of such a script on one side of it.
// Others (between Latin letters and digits, around emoji) keep the rules
// of the plain word runs.
bool DividesDictionaryText(const TTextBuffer &buffer, qsizetype offset)
{
    return (offset > 0 && IsDictionaryScript(CodePointAt(buffer, offset - 1))) ||
           (offset < buffer.Length() && IsDictionaryScript(CodePointAt(buffer, offset)));
}

struct TBreakIteratorClose {
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};

// The iterator over the window around the offset; the places it finds are
// real ones only inside the window or at the text's ends.
class TDictionaryWindow {
public:
    TDictionaryWindow(const TTextBuffer &buffer, qsizetype offset)
        : FBuffer(buffer), FStart(std::max<qsizetype>(0, offset - DictionaryReach)),
          FEnd(std::min(buffer.Length(), offset + DictionaryReach)), FText(buffer.Read(FStart, FEnd - FStart))
    {
        UErrorCode status = U_ZERO_ERROR;
        FIterator.reset(ubrk_open(UBRK_WORD, "", reinterpret_cast<const UChar *>(FText.utf16()),
                                  int32_t(FText.size()), &status));
        if (U_FAILURE(status))
            FIterator.reset();
    }

    // The first (direction 1) or last (-1) dividing place beyond the offset.
    qsizetype Find(qsizetype offset, int direction) const
    {
        if (!FIterator)
            return -1;
        const int32_t from = int32_t(offset - FStart);
        for (int32_t at = direction > 0 ? ubrk_following(FIterator.get(), from) : ubrk_preceding(FIterator.get(), from);
             at != UBRK_DONE; at = direction > 0 ? ubrk_next(FIterator.get()) : ubrk_previous(FIterator.get())) {
            const qsizetype place = FStart + at;
            if ((place == FStart && FStart > 0) || (place == FEnd && FEnd < FBuffer.Length()))
                return -1;
            if (DividesDictionaryText(FBuffer, place) && !FBuffer.SplitsPair(place))
                return place;
        }
        return -1;
    }

private:
    const TTextBuffer &FBuffer;
    qsizetype FStart;
    qsizetype FEnd;
    QString FText;
    std::unique_ptr<UBreakIterator, TBreakIteratorClose> FIterator;
};

} // namespace

qsizetype DictionaryBreakAfter(const TTextBuffer &buffer, qsizetype offset)
{
    return TDictionaryWindow(buffer, offset).Find(offset, 1);
}

qsizetype DictionaryBreakBefore(const TTextBuffer &buffer, qsizetype offset)
{
    return TDictionaryWindow(buffer, offset).Find(offset, -1);
}
