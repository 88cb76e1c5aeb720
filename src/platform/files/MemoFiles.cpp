// The one place where the files wing meets the edit control: a file is read
// and decoded here and handed over whole, and the control's text is taken
// back to be written. The edit control itself never reads a file.

#include "platform/System.h"
#include "platform/edit/Memo.h"
#include "platform/files/TextCodec.h"
#include "platform/files/TextFile.h"
#include "platform/files/codec/PieceDecoding.h"

void TMemoLines::LoadFromFile(const QString &path)
{
    // A file whose text cannot fit is refused as soon as that is certain.
    // Until the control takes the text over, a cancel leaves the document
    // as it was.
    Adopt(ReadTextFile(path, TMemo::Capacity, AnsiCodeset(), LegacyCodeset()));
}

void TMemoLines::LoadFromFileIn(const QString &path, const TEncoding &encoding)
{
    Adopt(ReadTextFileIn(path, TMemo::Capacity, encoding));
}

void TMemoLines::ReloadFromFile(const QString &path, bool keepUndo)
{
    AdoptInPlace(ReadTextFileIn(path, TMemo::Capacity, FEncoding), keepUndo);
}

void TMemoLines::SaveToFile(const QString &path, TKeptBytes keptBytes)
{
    // Encoded while it is written: the text is never held a second time.
    const QStringView text = FMemo.TextView();
    FFile = WriteFileInPieces(path, [&](const TByteSink &write, bool cancellable) {
        EncodeTextInPieces(text, FEncoding, FLineBreaks, keptBytes, write, cancellable);
    });
}
