#pragma once

#include <QString>
#include <QStringView>
#include <functional>
#include <utility>

// The document's UTF-16 code units in a gap buffer: an edit moves the gap to
// its place and changes the text there, so typing anywhere in a large
// document costs the distance from the last edit, not the document's size.
class TTextBuffer {
public:
    TTextBuffer() = default;
    ~TTextBuffer() { Changing(); }
    TTextBuffer(const TTextBuffer &) = delete;
    TTextBuffer &operator=(const TTextBuffer &) = delete;

    qsizetype Length() const { return FData.size() - GapLength(); }
    char16_t At(qsizetype offset) const
    {
        return Units()[offset < FGapStart ? offset : offset + GapLength()];
    }
    // Whether the offset falls between the halves of a surrogate pair.
    bool SplitsPair(qsizetype offset) const
    {
        return offset > 0 && offset < Length() && QChar::isLowSurrogate(At(offset)) &&
               QChar::isHighSurrogate(At(offset - 1));
    }
    // The units from offset to offset + length; the range must lie in the text.
    QString Read(qsizetype offset, qsizetype length) const;
    // The same into units, whose memory is reused when it is its own.
    void Read(qsizetype offset, qsizetype length, QString &units) const;
    // The whole text as one contiguous view, valid until the next change;
    // closes the gap by moving it to the end.
    QStringView View();
    QString Text() const { return Read(0, Length()); }
    // The whole text as View() gives it, for another thread to read while
    // the buffer does not change: beforeChange is called once, on this
    // thread, before the units next change, move or go, and must end the
    // reading before it returns.
    QStringView Lend(std::function<void()> beforeChange);
    // The text is no longer read elsewhere.
    void EndLoan() { FBeforeChange = nullptr; }

    void Replace(qsizetype offset, qsizetype removeLength, QStringView text);
    // Takes the text over as it is: the gap starts at the end.
    void Assign(QString text);
    // Gives the whole text away without copying it; the buffer is empty.
    QString Release();

private:
    qsizetype GapLength() const { return FGapEnd - FGapStart; }
    const char16_t *Units() const { return reinterpret_cast<const char16_t *>(FData.constData()); }
    char16_t *MutableUnits() { return reinterpret_cast<char16_t *>(FData.data()); }
    void MoveGapTo(qsizetype offset);
    void EnsureGap(qsizetype length);
    void Changing()
    {
        if (FBeforeChange)
            std::exchange(FBeforeChange, nullptr)();
    }

    QString FData;
    qsizetype FGapStart = 0;
    qsizetype FGapEnd = 0;
    std::function<void()> FBeforeChange;
};
