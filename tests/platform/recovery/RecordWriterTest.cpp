// A text lent to the record's writer and taken back at any moment: before the
// writer reads any of it, part-way, or after it took the last piece. Pieces
// of it may come before the loan (taken ahead while the text was built), and
// what the writer did not take is added as pieces, as the window adds them;
// the text lent may go as soon as it is taken back. The record holds the
// text exactly, once. A snapshot abandoned leaves the record as it was.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/recovery/RecordWriter.h"

namespace {

QString TextOfPieces(double pieces)
{
    QString text(qsizetype(pieces * double(TRecordWriter::PieceUnits)), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(0x4E00 + i % 5000));
    return text;
}

TEST(RecordWriter, ALentTextTakenBackAnywhereIsRecordedExactly)
{
    QTemporaryDir folder;
    const QString recordName = folder.filePath(QStringLiteral("r.record"));
    struct Case {
        const char *what;
        double pieces;
        int reclaimAfterMs; // -1: once the writer has written everything
        int piecesAhead = 0;
    } cases[] = {
        {"at once", 3.5, 0},
        {"part-way", 6, 2},
        {"after the last piece", 2.5, -1},
        {"an empty text", 0, -1},
        {"an empty text, at once", 0, 0},
        {"a whole number of pieces", 2, -1},
        {"pieces ahead, at once", 3.5, 0, 3},
        {"pieces ahead, part-way", 6, 2, 2},
        {"pieces ahead, after the last piece", 3, -1, 2},
        {"every piece ahead", 2, -1, 2},
    };
    bool someEndedByTheWriter = false;
    for (const Case &c : cases) {
        QString failure;
        TRecordWriter writer(folder.path(), QStringLiteral("r"), [&](const QString &reason) { failure = reason; },
                             [](quint64) {});
        const QString text = TextOfPieces(c.pieces);
        // The window's own copy, which goes once it is taken back.
        QString lent(text.constData(), text.size());
        writer.BeginSnapshot(TRecordMeta{});
        const qsizetype ahead = c.piecesAhead * TRecordWriter::PieceUnits;
        for (qsizetype at = 0; at < ahead; at += TRecordWriter::PieceUnits)
            writer.AddPiece(text.mid(at, TRecordWriter::PieceUnits));
        writer.LendText(lent, ahead, 1000);
        if (c.reclaimAfterMs < 0)
            ASSERT_TRUE(writer.Sync());
        else
            QThread::msleep(c.reclaimAfterMs);
        const TRecordWriter::TLoanTaken taken = writer.ReclaimText();
        ASSERT_LE(taken.Units, text.size()) << c.what;
        ASSERT_GE(taken.Units, ahead) << c.what;
        someEndedByTheWriter |= taken.Ended;
        lent = QString();
        if (!taken.Ended) {
            for (qsizetype at = taken.Units; at < text.size(); at += TRecordWriter::PieceUnits)
                writer.AddPiece(text.mid(at, TRecordWriter::PieceUnits));
            writer.EndSnapshot(text.size(), 1000);
        }
        ASSERT_TRUE(writer.Sync()) << c.what << ": " << failure.toStdString();
        QFile record(recordName);
        ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << c.what;
        const TRecoveredDocument recovered = ReadRecoveryRecord(record.readAll());
        EXPECT_TRUE(recovered.Complete) << c.what;
        EXPECT_TRUE(recovered.Text == text) << c.what << ": " << recovered.Text.size() << " units of "
                                            << text.size();
        writer.Remove();
    }
    EXPECT_TRUE(someEndedByTheWriter);
}

// A text lent in parts as it is built, in one buffer: the writer takes whole
// pieces of each part, the loan goes on as the part grows, and the rest of
// the text follows from what it took, lent whole once built.
TEST(RecordWriter, PartsOfATextBeingBuiltAreTakenInWholePiecesAndTheRestFollows)
{
    QTemporaryDir folder;
    TRecordWriter writer(folder.path(), QStringLiteral("r"), [](const QString &) {}, [](quint64) {});
    const QString text = TextOfPieces(5.5);
    QString built;
    built.reserve(text.size());
    writer.BeginSnapshot(TRecordMeta{});
    for (const double part : {0.5, 2.3, 2.4, 4.1}) {
        built.append(QStringView(text).sliced(built.size(), qsizetype(part * TRecordWriter::PieceUnits) - built.size()));
        writer.LendPart(built, 0);
        ASSERT_TRUE(writer.Sync());
    }
    built.append(QStringView(text).sliced(built.size()));
    const TRecordWriter::TLoanTaken taken = writer.ReclaimText();
    EXPECT_EQ(taken.Units, 4 * TRecordWriter::PieceUnits);
    EXPECT_FALSE(taken.Ended);
    writer.LendText(built, taken.Units, 1000);
    ASSERT_TRUE(writer.Sync());
    EXPECT_TRUE(writer.ReclaimText().Ended);
    QFile record(folder.filePath(QStringLiteral("r.record")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const TRecoveredDocument recovered = ReadRecoveryRecord(record.readAll());
    EXPECT_TRUE(recovered.Complete);
    EXPECT_TRUE(recovered.Text == text) << recovered.Text.size() << " units of " << text.size();
}

TEST(RecordWriter, AnAbandonedSnapshotLeavesTheRecordAsItWas)
{
    QTemporaryDir folder;
    TRecordWriter writer(folder.path(), QStringLiteral("r"), [](const QString &) {}, [](quint64) {});
    const QString kept = QStringLiteral("kept");
    writer.BeginSnapshot(TRecordMeta{});
    writer.AddPiece(kept);
    writer.EndSnapshot(kept.size(), 1000);
    writer.BeginSnapshot(TRecordMeta{});
    writer.AddPiece(TextOfPieces(1));
    writer.AbandonSnapshot();
    writer.AddEdit(kept.size(), 0, -1, QStringLiteral(" and typed"), 2000);
    ASSERT_TRUE(writer.Sync());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("r.record")});
    QFile record(folder.filePath(QStringLiteral("r.record")));
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    EXPECT_EQ(ReadRecoveryRecord(record.readAll()).Text, QStringLiteral("kept and typed"));
}

} // namespace
