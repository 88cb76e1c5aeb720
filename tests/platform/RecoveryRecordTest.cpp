// The recovery record's reader on whole, cut and damaged records: the text
// comes back exactly (lone surrogates included) up to the last complete entry.
#include <gtest/gtest.h>
#include <vector>

#include "platform/recovery/RecoveryRecord.h"

namespace {

// Text with lone surrogates, which literals cannot hold: '#' is the high
// surrogate U+D800, '~' the low one U+DC80 (an escaped byte of a file name).
QString Lone(const QString &text)
{
    QString units = text;
    units.replace(u'#', QChar(char16_t(0xD800)));
    return units.replace(u'~', QChar(char16_t(0xDC80)));
}

TRecordMeta NamedMeta()
{
    TRecordMeta meta;
    meta.FileName = Lone(QStringLiteral("/tmp/caf~ 文档.txt"));
    meta.File = {meta.FileName, true, 7, 99, 1234, 1700000000, 123456789, 1000};
    meta.Encoding = TEncoding::AnsiOf(QStringLiteral("GB18030"));
    meta.LineBreaks = TLineBreaks::Lf;
    return meta;
}

// A snapshot of "abc\uD800def" in two pieces with an edit made while it was
// copied, then edits after it; the text after each entry.
struct TSample {
    std::vector<QByteArray> Entries;
    std::vector<QString> TextAfter; // empty before the snapshot ends
};

TSample Sample()
{
    TSample s;
    const auto add = [&](QByteArray entry, QString after) {
        s.Entries.push_back(std::move(entry));
        s.TextAfter.push_back(std::move(after));
    };
    add(EncodeMetaEntry(NamedMeta()), {});
    add(EncodePieceEntry(Lone("abc#")), {});
    add(EncodeEditEntry(0, 1, 10, u"X"), {}); // made while the rest was copied
    add(EncodePieceEntry(u"def"), {});
    add(EncodeSnapshotEndEntry(7, 20), Lone("Xbc#def"));
    add(EncodeEditEntry(7, 0, 30, Lone(QStringLiteral("\r\n行~"))), Lone(QStringLiteral("Xbc#def\r\n行~")));
    add(EncodeEditEntry(1, 3, 40, u""), Lone(QStringLiteral("Xdef\r\n行~")));
    return s;
}

QByteArray Join(const std::vector<QByteArray> &entries, size_t count)
{
    QByteArray bytes = RecordHeader();
    for (size_t i = 0; i < count; ++i)
        bytes += entries[i];
    return bytes;
}

TEST(RecoveryRecord, AWholeRecordGivesBackTheTextAndTheDocumentExactly)
{
    const TSample s = Sample();
    const TRecoveredDocument document = ReadRecoveryRecord(Join(s.Entries, s.Entries.size()));
    EXPECT_TRUE(document.Readable);
    EXPECT_TRUE(document.Complete);
    EXPECT_EQ(document.Text, s.TextAfter.back());
    EXPECT_EQ(document.ChangedMs, 40);
    const TRecordMeta meta = NamedMeta();
    EXPECT_EQ(document.Meta.FileName, meta.FileName);
    EXPECT_EQ(document.Meta.File.Path, meta.File.Path);
    EXPECT_TRUE(document.Meta.File.IsSymLink);
    EXPECT_EQ(document.Meta.File.Inode, 99u);
    EXPECT_EQ(document.Meta.File.ModifiedNanoseconds, 123456789);
    EXPECT_EQ(document.Meta.File.Owner, 1000u);
    EXPECT_EQ(document.Meta.Encoding, meta.Encoding);
    EXPECT_EQ(document.Meta.LineBreaks, TLineBreaks::Lf);
}

TEST(RecoveryRecord, ARecordCutAnywhereReadsUpToItsLastCompleteEntry)
{
    const TSample s = Sample();
    const QByteArray whole = Join(s.Entries, s.Entries.size());
    size_t complete = 0;
    qsizetype boundary = RecordHeader().size();
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        if (complete < s.Entries.size() && cut == boundary + s.Entries[complete].size())
            boundary += s.Entries[complete++].size();
        const TRecoveredDocument document = ReadRecoveryRecord(whole.left(cut));
        EXPECT_EQ(document.Readable, complete >= 1);
        // Before its end the snapshot's pieces read so far are the text's
        // beginning.
        const QString expected = !s.TextAfter[std::max<size_t>(complete, 1) - 1].isEmpty()
                                     ? s.TextAfter[complete - 1]
                                     : Lone(complete >= 4 ? "abc#def" : complete >= 2 ? "abc#" : "");
        EXPECT_EQ(document.Text, expected);
        EXPECT_EQ(document.Complete, cut == boundary && complete >= 5);
    }
}

TEST(RecoveryRecord, ADamagedOrImpossibleEntryEndsTheRecordBeforeIt)
{
    const TSample s = Sample();
    const QByteArray whole = Join(s.Entries, s.Entries.size());
    const qsizetype lastEntry = whole.size() - s.Entries.back().size();
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"a flipped bit", QByteArray(whole).replace(lastEntry + 10, 1, "\x7f")},
        {"an edit past the end", Join(s.Entries, s.Entries.size() - 1) + EncodeEditEntry(100, 0, 50, u"x")},
        {"an edit removing past the end", Join(s.Entries, s.Entries.size() - 1) + EncodeEditEntry(1, 100, 50, u"")},
        {"a piece after the snapshot's end", Join(s.Entries, s.Entries.size() - 1) + EncodePieceEntry(u"zz")},
        {"zeros after the last entry", Join(s.Entries, s.Entries.size() - 1) + QByteArray(64, '\0')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRecoveredDocument document = ReadRecoveryRecord(c.bytes);
        EXPECT_TRUE(document.Readable);
        EXPECT_FALSE(document.Complete);
        EXPECT_EQ(document.Text, s.TextAfter[s.TextAfter.size() - 2]);
    }
    EXPECT_FALSE(ReadRecoveryRecord("not a record").Readable);
    EXPECT_FALSE(ReadRecoveryRecord(RecordHeader() + EncodePieceEntry(u"no description")).Readable);
}

} // namespace
