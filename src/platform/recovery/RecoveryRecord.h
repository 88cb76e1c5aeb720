#pragma once

// The recovery record's format: a log of checksummed entries, so that a
// record cut off anywhere (a kill, a power cut) still reads up to its last
// complete entry. A snapshot of the text comes in pieces, or as a base: a
// copy of the file the document was opened from, named by the record; edits
// follow it, so typing appends a few bytes and never rewrites the text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

#include "platform/files/DecodedText.h"

// What a record must know besides the text to give the document back.
struct TRecordMeta {
    QString FileName; // empty for the untitled document
    TFileIdentity File;
    TEncoding Encoding;
    TLineBreaks LineBreaks = TLineBreaks::CrLf;
};

// A snapshot taken from the bytes of the file the document was read from,
// copied beside the record, instead of from its text: the copy's name in the
// record's folder and size, the encoding it is decoded in as it was when
// opened, and the length and checksum of the text that gives.
struct TRecordBase {
    QString FileName;
    qint64 Bytes = 0;
    TEncoding Encoding;
    qint64 Units = 0;
    quint32 Checksum = 0;
    // Whether the text is the one the base was taken for.
    bool Matches(QStringView text) const;
};

// Whether the text, written in the encoding, reads back as the same text in
// the same encoding, so that the file written can serve as a base: an
// encoding that maps every character both ways (UTF-8, UTF-16), no surrogate
// out of a pair (an escaped byte, which would join its neighbours), only
// CR LF line breaks (reading makes every break CR LF), and no U+FEFF first
// where no signature is written (it would be read as one).
bool ReadsBackAsWritten(QStringView text, const TEncoding &encoding);

// The entries. Edits may come between the pieces of a snapshot (they are
// made while it is copied); they always apply to the whole snapshot, in
// their order. Times are milliseconds since the epoch.
QByteArray RecordHeader();
QByteArray EncodeMetaEntry(const TRecordMeta &meta);
QByteArray EncodePieceEntry(QStringView units);
// A piece entry without its units: the bytes before them and after them, so
// that a snapshot's units are written from where they are, as little-endian
// bytes, never copied.
struct TPieceFrame {
    QByteArray Head;
    QByteArray Tail;
};
TPieceFrame FramePieceEntry(QStringView units);
// A snapshot's whole text, in place of its pieces.
QByteArray EncodeBaseEntry(const TRecordBase &base);
QByteArray EncodeSnapshotEndEntry(qint64 totalUnits, qint64 changedMs);
QByteArray EncodeEditEntry(qint64 offset, qint64 removed, qint64 changedMs, QStringView inserted);

struct TRecoveredDocument {
    bool Readable = false; // the header and the description were found
    // Every byte was read as complete entries; otherwise the text is the one
    // after the last complete entry (or the snapshot's pieces read so far).
    bool Complete = false;
    TRecordMeta Meta;
    QString Text;
    qint64 ChangedMs = 0;
    // The snapshot is a base whose text could not be had back (its copy is
    // missing or damaged, and so is the file): no text can be rebuilt.
    bool BaseLost = false;
};

// The text of a record's base, checked with TRecordBase::Matches, or none.
using TBaseReader = std::function<std::optional<QString>(const TRecordBase &base, const TRecordMeta &meta)>;

// Reads any bytes without failing: the text exactly as recorded, UTF-16 code
// units (lone surrogates included), up to the last complete entry. A base is
// read through readBase; without it, or when it gives no text that matches,
// the base is lost.
TRecoveredDocument ReadRecoveryRecord(QByteArrayView bytes, const TBaseReader &readBase = {});
