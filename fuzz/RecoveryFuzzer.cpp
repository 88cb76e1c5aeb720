// The recovery record's reader on any bytes, and on records written the way
// the program writes them and cut anywhere: reading never fails, a cut
// record gives back the text after its last complete entry, and a record
// standing on a base gives back no text when the base's text is not the one
// it was taken for.
#include <cstdio>
#include <vector>

#include "FuzzInput.h"
#include "platform/files/Checksum.h"
#include "platform/recovery/RecoveryRecord.h"

namespace {

struct TEdit {
    qsizetype Offset;
    qsizetype Removed;
    QString Inserted;
};

// An edit that fits a text of the given length.
TEdit EditWithin(TFuzzInput &input, qsizetype length)
{
    const qsizetype offset = input.Byte() % (length + 1);
    const qsizetype removed = input.Byte() % (length - offset + 1);
    return {offset, removed, input.Units(6)};
}

// A record as the program writes it: a snapshot in pieces, with edits made
// while it was copied (within the part copied so far, applied after the
// whole snapshot), or a snapshot standing on a base; then edits after it.
// Each entry's end and the text a record cut there gives back.
struct TRecord {
    QByteArray Bytes = RecordHeader();
    QString BaseText; // the text the base was taken for
    bool OnBase = false;
    std::vector<qsizetype> Ends;
    std::vector<QString> TextAfter;
    std::vector<bool> Ended;
    void Add(const QByteArray &entry, const QString &text, bool ended)
    {
        Bytes += entry;
        Ends.push_back(Bytes.size());
        TextAfter.push_back(text);
        Ended.push_back(ended);
    }
};

TRecord BuildRecord(TFuzzInput &input)
{
    TRecord record;
    TRecordMeta meta;
    meta.FileName = input.Units(8);
    meta.Encoding = TEncoding::AnsiOf(input.Units(4));
    record.Add(EncodeMetaEntry(meta), {}, false);
    QString pieces;  // the snapshot so far
    QString edited;  // the same with the edits made meanwhile
    record.OnBase = input.Byte() % 2;
    if (record.OnBase) {
        pieces = edited = record.BaseText = input.Units(16);
        const TRecordBase base{QStringLiteral("id.base"), 0, TEncoding::AnsiOf(input.Units(4)), pieces.size(),
                               TCrc32().AddUnits(pieces).Value()};
        record.Add(EncodeBaseEntry(base), pieces, false);
    }
    for (int piece = record.OnBase ? 0 : input.Byte() % 4; piece > 0; --piece) {
        const QString units = input.Units(16);
        pieces += units;
        edited += units;
        record.Add(EncodePieceEntry(units), pieces, false);
        if (input.Byte() % 2) {
            const TEdit edit = EditWithin(input, edited.size());
            edited.replace(edit.Offset, edit.Removed, edit.Inserted);
            record.Add(EncodeEditEntry(edit.Offset, edit.Removed, 0, edit.Inserted), pieces, false);
        }
    }
    record.Add(EncodeSnapshotEndEntry(pieces.size(), 0), edited, true);
    for (int edits = input.Byte() % 8; edits > 0; --edits) {
        const TEdit edit = EditWithin(input, edited.size());
        edited.replace(edit.Offset, edit.Removed, edit.Inserted);
        record.Add(EncodeEditEntry(edit.Offset, edit.Removed, 0, edit.Inserted), edited, true);
    }
    return record;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzInput input(data, size);
    const uint8_t mode = input.Byte();
    if (mode % 2 == 0) {
        // Any base named gives back a text the fuzzer chose, which matches it
        // only by chance.
        const QString baseText = input.Units(8);
        const TRecoveredDocument document =
            ReadRecoveryRecord(input.Rest(), [&](const TRecordBase &, const TRecordMeta &) { return baseText; });
        FUZZ_CHECK(document.Readable || document.Text.isEmpty());
        FUZZ_CHECK(!document.BaseLost || (document.Text.isEmpty() && !document.Complete));
        return 0;
    }
    const TRecord record = BuildRecord(input);
    const qsizetype cut = qsizetype(input.Unit()) % (record.Bytes.size() + 1);
    // A base whose text is not the one it was taken for (or none at all).
    const bool baseLost = mode & 2;
    const TRecoveredDocument document =
        ReadRecoveryRecord(QByteArrayView(record.Bytes).first(cut), [&](const TRecordBase &, const TRecordMeta &) {
            return baseLost ? std::optional<QString>(record.BaseText + u'!') : record.BaseText;
        });
    size_t complete = 0;
    while (complete < record.Ends.size() && record.Ends[complete] <= cut)
        ++complete;
    FUZZ_CHECK(document.Readable == (complete > 0));
    if (complete == 0)
        return 0;
    if (record.OnBase && complete > 1 && baseLost && !record.BaseText.isEmpty()) {
        FUZZ_CHECK(document.BaseLost && document.Text.isEmpty() && !document.Complete);
        return 0;
    }
    FUZZ_CHECK(document.Text == record.TextAfter[complete - 1]);
    FUZZ_CHECK(document.Complete == (record.Ended[complete - 1] && cut == record.Ends[complete - 1]));
    return 0;
}
