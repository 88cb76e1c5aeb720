#pragma once

// The recovery record's format: a log of checksummed entries, so that a
// record cut off anywhere (a kill, a power cut) still reads up to its last
// complete entry. A snapshot of the text comes in pieces and edits follow
// it, so typing appends a few bytes and never rewrites the text.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include "platform/TextCodec.h"

// What a record must know besides the text to give the document back.
struct TRecordMeta {
    QString FileName; // empty for the untitled document
    TFileIdentity File;
    TEncoding Encoding;
    TLineBreaks LineBreaks = TLineBreaks::CrLf;
};

// The entries. Edits may come between the pieces of a snapshot (they are
// made while it is copied); they always apply to the whole snapshot, in
// their order. Times are milliseconds since the epoch.
QByteArray RecordHeader();
QByteArray EncodeMetaEntry(const TRecordMeta &meta);
QByteArray EncodePieceEntry(QStringView units);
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
};

// Reads any bytes without failing: the text exactly as recorded, UTF-16 code
// units (lone surrogates included), up to the last complete entry.
TRecoveredDocument ReadRecoveryRecord(QByteArrayView bytes);
