// A file written directly holds exactly the bytes appended, whether they went to the
// disk directly in whole blocks or through the page cache, and appending
// through its descriptor after it is finished goes on at its end.
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/recovery/DirectFile.h"

namespace {

QByteArray RandomBytes(QRandomGenerator &random, qsizetype length)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

TEST(DirectFile, HoldsExactlyWhatWasAppended)
{
    QTemporaryDir folder;
    const QByteArray name = QFile::encodeName(folder.filePath(QStringLiteral("s.record.new")));
    QRandomGenerator random(5);
    // Appends of a byte, of a block and around it, of the bytes held back at
    // once and beyond, and none at all.
    const QList<QList<qsizetype>> cases{
        {}, {1}, {4096}, {4095, 1, 4097}, {(4 << 20) - 1, 2, 4096}, {3 << 20, 3 << 20, 1, 0, 5000}, {9 << 20}};
    TDirectFile file;
    for (const QList<qsizetype> &lengths : cases) {
        QByteArray expected;
        ASSERT_TRUE(file.Create(name.constData()));
        for (const qsizetype length : lengths) {
            const QByteArray bytes = RandomBytes(random, length);
            ASSERT_TRUE(file.Append(bytes));
            expected += bytes;
        }
        ASSERT_TRUE(file.Finish());
        const int fd = file.Release();
        const QByteArray after = RandomBytes(random, 100);
        ASSERT_EQ(::write(fd, after.constData(), size_t(after.size())), after.size());
        ::close(fd);
        expected += after;
        QFile written(QFile::decodeName(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_TRUE(written.readAll() == expected) << lengths.size() << " appends";
    }
}

} // namespace
