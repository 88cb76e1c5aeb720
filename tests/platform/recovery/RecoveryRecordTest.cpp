// The recovery record's reader on whole, cut and damaged records: the text
// comes back exactly (lone surrogates included) up to the last complete entry.
// Which saved texts a record may stand on the file for.
#include <gtest/gtest.h>
#include <vector>

#include "platform/files/Checksum.h"
#include "platform/recovery/RecoveryRecord.h"

namespace {

// Text with lone surrogates, which literals cannot hold: '#' is the high
// surrogate U+D800, '~' the low one U+DC80 (an escaped byte of a file name).
QString Lone(const QString &text)
{
    QString units = text;
    // QString::replace returns the string itself, so the second call can be chained into the
    // return.
    units.replace(u'#', QChar(char16_t(0xD800)));
    return units.replace(u'~', QChar(char16_t(0xDC80)));
}

TRecordMeta NamedMeta()
{
    TRecordMeta meta;
    // The '~' becomes a lone low surrogate, so the file name checks that such units survive the
    // record.
    meta.FileName = Lone(QStringLiteral("/tmp/caf~ 文档.txt"));
    // The test below reads back IsSymLink true, Inode 99, ModifiedNanoseconds 123456789 and Owner
    // 1000 from this positional list.
    meta.File = {meta.FileName, true, 7, 99, 1234, 1700000000, 123456789, 1000};
    meta.Encoding = TEncoding::AnsiOf(QStringLiteral("GB18030"));
    meta.LineBreaks = TLineBreaks::Cr;
    return meta;
}

// A snapshot of "abc\uD800def" in two pieces with an edit made while it was
// copied, then edits after it; the text after each entry.
struct TSample {
    std::vector<QByteArray> Entries;
    // Kept in step with Entries, one string per entry.
    std::vector<QString> TextAfter; // empty before the snapshot ends
};

// The pieces give "abc#def", and the edit made during the copy turns 'a' into 'X'; after the end,
// inserting at 7 appends the break and '行~', and removing 3 units at 1 drops "bc#", giving
// "Xdef\r\n行~".
TSample Sample()
{
    TSample s;
    const auto add = [&](QByteArray entry, QString after) {
        s.Entries.push_back(std::move(entry));
        s.TextAfter.push_back(std::move(after));
    };
    add(EncodeMetaEntry(NamedMeta()), {});
    add(EncodePieceEntry(Lone("abc#")), {});
    // Arguments as used here: position, units removed, time in ms, inserted text.
    add(EncodeEditEntry(0, 1, 10, u"X"), {}); // made while the rest was copied
    add(EncodePieceEntry(u"def"), {});
    // Seven units: X, b, c, the lone surrogate, d, e, f.
    add(EncodeSnapshotEndEntry(7, 20), Lone("Xbc#def"));
    add(EncodeEditEntry(7, 0, 30, Lone(QStringLiteral("\r\n行~"))), Lone(QStringLiteral("Xbc#def\r\n行~")));
    add(EncodeEditEntry(1, 3, 40, u""), Lone(QStringLiteral("Xdef\r\n行~")));
    return s;
}

// A count below entries.size() builds a prefix of the record, which the damage tests use to
// replace its last entry.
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
    // ChangedMs follows the last edit's time, 40, not the snapshot end's 20.
    EXPECT_EQ(document.ChangedMs, 40);
    const TRecordMeta meta = NamedMeta();
    EXPECT_EQ(document.Meta.FileName, meta.FileName);
    EXPECT_EQ(document.Meta.File.Path, meta.File.Path);
    EXPECT_TRUE(document.Meta.File.IsSymLink);
    EXPECT_EQ(document.Meta.File.Inode, 99u);
    EXPECT_EQ(document.Meta.File.ModifiedNanoseconds, 123456789);
    EXPECT_EQ(document.Meta.File.Owner, 1000u);
    EXPECT_EQ(document.Meta.Encoding, meta.Encoding);
    EXPECT_EQ(document.Meta.LineBreaks, TLineBreaks::Cr);
}

TEST(RecoveryRecord, ARecordCutAnywhereReadsUpToItsLastCompleteEntry)
{
    const TSample s = Sample();
    const QByteArray whole = Join(s.Entries, s.Entries.size());
    // complete counts the entries lying wholly within the cut, and boundary is the byte offset
    // where the last of them ends.
    size_t complete = 0;
    qsizetype boundary = RecordHeader().size();
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        // When the cut reaches the end of the next entry, that entry becomes complete; for
        // example, a cut of header size plus the meta entry's size gives complete 1.
        if (complete < s.Entries.size() && cut == boundary + s.Entries[complete].size())
            boundary += s.Entries[complete++].size();
        const TRecoveredDocument document = ReadRecoveryRecord(whole.left(cut));
        // A record is readable once its meta entry is whole.
        EXPECT_EQ(document.Readable, complete >= 1);
        // Before its end the snapshot's pieces read so far are the text's
        // beginning.
        const QString expected = !s.TextAfter[std::max<size_t>(complete, 1) - 1].isEmpty()
                                     ? s.TextAfter[complete - 1]
                                     : Lone(complete >= 4 ? "abc#def" : complete >= 2 ? "abc#" : "");
        // With complete 0 the max keeps the index at 0, where TextAfter is empty, so the expected
        // text is ""; with 2 or 3 entries it is "abc#", because the edit made during the copy
        // shows only at the snapshot's end.
        EXPECT_EQ(document.Text, expected);
        // Complete needs the snapshot's end and no trailing part of an entry after the last whole
        // one.
        EXPECT_EQ(document.Complete, cut == boundary && complete >= 5);
    }
}

TEST(RecoveryRecord, ADamagedOrImpossibleEntryEndsTheRecordBeforeIt)
{
    const TSample s = Sample();
    const QByteArray whole = Join(s.Entries, s.Entries.size());
    // Offset where the final edit begins; the first case overwrites a byte ten bytes into it.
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
        // Each case loses only the last edit, so the text is the one after the second-to-last
        // entry.
        EXPECT_EQ(document.Text, s.TextAfter[s.TextAfter.size() - 2]);
    }
    // Bytes without the record header are not readable.
    EXPECT_FALSE(ReadRecoveryRecord("not a record").Readable);
    // A piece with no meta entry before it leaves the record unreadable.
    EXPECT_FALSE(ReadRecoveryRecord(RecordHeader() + EncodePieceEntry(u"no description")).Readable);
}

// The folding path against the definition, a bit at a time, at every length
// and alignment around its steps, and in pieces.
TEST(RecoveryChecksum, IsCrc32AtEveryLengthAlignmentAndSplit)
{
    // Reference CRC-32: reflected polynomial 0xEDB88320, starting at all ones and inverted at the
    // end.
    const auto bitwise = [](QByteArrayView bytes) {
        quint32 crc = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            crc ^= uchar(byte);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
        }
        return ~crc;
    };
    // The standard CRC-32 check value for the nine digits.
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    QByteArray bytes(700, Qt::Uninitialized);
    quint32 seed = 7;
    for (char &byte : bytes)
        byte = char((seed = seed * 1103515245 + 12345) >> 16);
    for (qsizetype start = 0; start < 17; ++start)
        for (qsizetype length = 0; start + length <= bytes.size(); length += start % 2 ? 1 : 13) {
            const QByteArrayView part = QByteArrayView(bytes).sliced(start, length);
            ASSERT_EQ(Crc32(part), bitwise(part)) << start << " " << length;
            // Splitting at a third checks that adding in pieces gives the same value as one pass.
            ASSERT_EQ(TCrc32().Add(part.first(length / 3)).Add(part.sliced(length / 3)).Value(), bitwise(part));
        }
    const QString units = QStringLiteral("UTF-16 文字");
    // AddUnits covers each UTF-16 unit as its two in-memory bytes.
    EXPECT_EQ(TCrc32().AddUnits(units).Value(),
              bitwise(QByteArray(reinterpret_cast<const char *>(units.utf16()), 2 * units.size())));
}

// A record whose snapshot is a base: the text comes from the base's reader,
// and only when it is the text the base was taken for.
TEST(RecoveryRecord, ARecordOnABaseIsRebuiltOnlyOnTheTextItWasTakenFor)
{
    const QString baseText = Lone(QStringLiteral("opened file\r\n第二行 ~\r\n"));
    // The reader is expected to receive Bytes as 27; the checksum is left at 0 and set below from
    // the text.
    TRecordBase base{QStringLiteral("0123456789abcdef.base"), 27, TEncoding::AnsiOf("GB18030"), baseText.size(), 0};
    base.Checksum = TCrc32().AddUnits(baseText).Value();
    const QByteArray head = RecordHeader() + EncodeMetaEntry(NamedMeta()) + EncodeBaseEntry(base) +
                            EncodeSnapshotEndEntry(baseText.size(), 20);
    // Removing 6 units at 0 turns "opened" into "an"; inserting " edited" at 2 gives "an edited
    // file".
    const QByteArray whole = head + EncodeEditEntry(0, 6, 30, u"an") + EncodeEditEntry(2, 0, 40, u" edited");
    const QString edited = Lone(QStringLiteral("an edited file\r\n第二行 ~\r\n"));
    struct Case {
        const char *name;
        QByteArray bytes;
        std::optional<QString> baseGives;
        QString text;
        bool complete;
        bool lost;
    } cases[] = {
        {"whole", whole, baseText, edited, true, false},
        {"cut in the last edit", whole.chopped(3), baseText, Lone(QStringLiteral("an file\r\n第二行 ~\r\n")), false,
         false},
        {"no edits yet", head, baseText, baseText, true, false},
        {"the base's text is gone", whole, std::nullopt, {}, false, true},
        {"the base gives another text", whole, baseText.chopped(1) + u'!', {}, false, true},
        {"the base gives a shorter text", whole, baseText.chopped(1), {}, false, true},
        {"a base after a piece", RecordHeader() + EncodeMetaEntry(NamedMeta()) + EncodePieceEntry(u"p") +
                                     EncodeBaseEntry(base),
         baseText, u"p"_qs, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int reads = 0;
        const TRecoveredDocument document =
            ReadRecoveryRecord(c.bytes, [&](const TRecordBase &read, const TRecordMeta &meta) {
                ++reads;
                EXPECT_EQ(read.FileName, base.FileName);
                EXPECT_EQ(read.Bytes, 27);
                EXPECT_EQ(read.Encoding, base.Encoding);
                EXPECT_EQ(meta.File.Path, NamedMeta().File.Path);
                return c.baseGives;
            });
        EXPECT_TRUE(document.Readable);
        EXPECT_EQ(document.Text, c.text);
        EXPECT_EQ(document.Complete, c.complete);
        EXPECT_EQ(document.BaseLost, c.lost);
        // Each record asks the base's reader at most once.
        EXPECT_LE(reads, 1);
    }
    // With no base reader given, the base counts as lost.
    EXPECT_TRUE(ReadRecoveryRecord(whole).BaseLost);
}

// The check is counted many units a step: a lone CR, LF or surrogate, or a
// CR LF split across steps, at every offset of texts of every length up to
// a few steps, and a long text, against a plain reading of the rule.
TEST(RecoveryRecord, ATextReadsBackAsWrittenOnlyWithPairedBreaksAndSurrogates)
{
    // Every CR and LF must sit in a CR LF pair, and every surrogate must be a high one followed by
    // a low one.
    const auto plainRule = [](const QString &text) {
        QString rest = text;
        rest.replace(QStringLiteral("\r\n"), QString());
        if (rest.contains(u'\r') || rest.contains(u'\n'))
            return false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return false;
        }
        return true;
    };
    const TEncoding utf8{TEncoding::UTF8};
    const QString inserts[] = {QStringLiteral("\r"), QStringLiteral("\n"), QStringLiteral("\r\n"),
                               QString(QChar(char16_t(0xD800))), QString(QChar(char16_t(0xDC80))),
                               QStringLiteral("\U0001F600"), QStringLiteral("\n\r")};
    // Lengths up to 40 with every insertion offset put the lone or split unit across the check's
    // steps.
    for (qsizetype length = 0; length <= 40; ++length) {
        const QString plain = QString(length, u'x');
        for (qsizetype at = 0; at <= length; ++at)
            for (const QString &insert : inserts) {
                const QString text = QString(plain).insert(at, insert);
                ASSERT_EQ(ReadsBackAsWritten(text, utf8), plainRule(text))
                    << length << " " << at << " " << insert.toStdU16String().size();
            }
    }
    QString longText;
    // About three million units of lines that each hold a paired break and a surrogate pair.
    for (int i = 0; longText.size() < 3'000'000; ++i)
        longText += QStringLiteral("第%1行 \U0001F600 text\r\n").arg(i);
    EXPECT_TRUE(ReadsBackAsWritten(longText, utf8));
    EXPECT_TRUE(ReadsBackAsWritten(longText, TEncoding{TEncoding::UTF16LE}));
    // The same text passes for UTF-8 and UTF-16LE but must fail for GB18030.
    EXPECT_FALSE(ReadsBackAsWritten(longText, TEncoding::AnsiOf(QStringLiteral("GB18030"))));
    // Offsets near the start, one past 65535 * 8, and the last unit.
    for (const qsizetype at : {qsizetype(1), qsizetype(8), qsizetype(65535 * 8 + 1), longText.size() - 1}) {
        QString damaged = longText;
        // At the last offset this turns the final "\r\n" into "\r\r", leaving lone CRs.
        damaged[at] = u'\r';
        EXPECT_FALSE(ReadsBackAsWritten(damaged, utf8)) << at;
        damaged = longText;
        damaged[at] = QChar(char16_t(0xDC00));
        EXPECT_FALSE(ReadsBackAsWritten(damaged, utf8)) << at;
    }
}

} // namespace
