// Files too large for the edit control are refused as soon as that is
// certain, before the rest is read.
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Fixtures.h"
#include "platform/Exceptions.h"
#include "platform/TextLengthBound.h"

namespace {

qint64 PeakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

TEST(TextLengthBound, NeverCountsMoreUnitsThanTheTextHas)
{
    const struct {
        QByteArray Bytes;
        qint64 Units;
    } cases[] = {
        {QByteArray("\xFF\xFEh\0i\0", 6), 2},
        {QByteArray("\xFE\xFF\0h\0i", 6), 2},
        // UTF-8 with signature: a unit for each byte that starts a character.
        {"\xEF\xBB\xBF" "a\xE4\xB8\xAD" "b\x80", 3},
        // Without signature: a GB18030 sequence whose later bytes are ASCII
        // digits or letters is not counted as several characters.
        {"ab\x81\x30\x81\x30" "c", 3},
        {"\xD6\xD0\xCE\xC4" "AB", 1},
        {"x", 0}, // too short to tell the encoding
        {QByteArray(40, '\x81'), 10},
    };
    for (const auto &c : cases) {
        TTextLengthBound bound;
        EXPECT_EQ(bound.Count(c.Bytes), c.Units) << c.Bytes.toHex().toStdString();
    }
    // Counted piece by piece as a file is read, the same.
    const QByteArray text = QByteArray("one two\r\n").repeated(100);
    TTextLengthBound bound;
    qint64 units = 0;
    for (qsizetype read = 1; read <= text.size(); read += 7)
        units = bound.Count(QByteArrayView(text).first(read));
    EXPECT_EQ(bound.Count(text), text.size());
    EXPECT_LE(units, text.size());
}

// Zeros: within the bytes a text of the capacity could need, so the size
// alone does not refuse the file, but every byte is a character. Reading
// stops once the capacity is passed, a piece of 16 MB later at most.
TEST(HugeFile, ASparseFileBeyondTheCapacityIsRefusedWhenReadingPassesIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("sparse.txt");
    const qint64 capacity = 64 << 20;
    const qint64 size = MaxFileBytesForText(capacity) - 1;
    WriteBytes(path, {});
    ASSERT_EQ(truncate(QFile::encodeName(path).constData(), size), 0);
    const auto check = TextCapacityCheck(capacity);
    qsizetype read = 0;
    const qint64 peakBefore = PeakResidentBytes();
    QString message;
    try {
        ReadFileContent(path, MaxFileBytesForText(capacity), [&](QByteArrayView bytes) {
            read = bytes.size();
            check(bytes);
        });
    } catch (const EOutOfResources &e) {
        message = e.Message();
    }
    EXPECT_EQ(message, QStringLiteral("Text exceeds memo capacity"));
    EXPECT_GT(read, capacity);
    EXPECT_LE(read, capacity + (16 << 20));
    // AddressSanitizer keeps freed blocks in its quarantine, so under it the
    // process's peak says nothing of what the reader held at once.
#ifndef __SANITIZE_ADDRESS__
    EXPECT_LT(PeakResidentBytes() - peakBefore, capacity + (32 << 20)) << "never the whole file in memory";
#else
    (void)peakBefore;
#endif
}

} // namespace
