// An in-place save killed at any point: the file is then old, new, or half
// of each, and in that last case the recovery record holds the new text, so
// the next start offers it back. Never both the file damaged and the text
// lost.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <iostream>
#include <unistd.h>

#include "Reliability.h"
#include "platform/recovery/RecoveryFolder.h"

namespace {

QString Lines(const char *format)
{
    QString text;
    for (int i = 0; text.size() < 8'000'000; ++i)
        text += QString::asprintf(format, i);
    return text;
}

const QString OldText = Lines("old line %07d of the file\r\n");
const QString NewText = Lines("new text %07d, all of it typed\r\n");

class RecoveryFaultsTest : public ReliabilityTest {
protected:
    // The unprivileged child: may write doc.txt but not its folder, so the
    // save goes in place. It replaces the whole text and saves at once.
    bool InChild()
    {
        const QString folder = UnprivilegedChildFolder();
        if (folder.isEmpty())
            return false;
        Form->StartRecovery();
        Open(folder + "/doc.txt");
        Form->Memo1->SelectAll();
        Form->Memo1->ReplaceSel(NewText, true);
        std::cout << "saving" << std::endl;
        Choose(Form->FileSave);
        std::cout << "saved " << ErrorBoxes().size() << std::endl;
        Form->Memo1->SetModified(false);
        return true;
    }
    // Starts the child and kills it the given time after it began saving
    // (never, for a negative delay); returns how long its save took.
    std::optional<qint64> RunChild(qint64 killAfterMs)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SCRIVANE_TEST_FOLDER", Folder.path());
        environment.insert("XDG_STATE_HOME", PathOf("state"));
        // A killed child leaves its temporary folders behind: in the test's.
        environment.insert("TMPDIR", PathOf("tmp"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                QCoreApplication::applicationFilePath(),
                                "--gtest_filter=RecoveryFaultsTest.AnInPlaceSaveKilledAnywhereLosesNothing"});
        QByteArray output;
        while (!output.contains("saving") && child.waitForReadyRead(60000))
            output += child.readAll();
        if (!output.contains("saving"))
            return std::nullopt;
        QElapsedTimer saving;
        saving.start();
        if (killAfterMs >= 0) {
            QThread::usleep(killAfterMs * 1000);
            child.kill();
        }
        child.waitForFinished(60000);
        output += child.readAll();
        if (killAfterMs < 0 && !output.contains("saved 0"))
            ADD_FAILURE() << output.toStdString();
        return saving.elapsed();
    }
    QStringList RecoveredTexts() const
    {
        QStringList texts;
        for (const TOrphanRecord &orphan : ClaimOrphanRecords(PathOf("state/Scrivane")).Offered)
            texts << orphan.Document.Text;
        return texts;
    }
    void Prepare()
    {
        for (const QString folder : {PathOf("state"), PathOf("tmp")}) {
            QDir(folder).removeRecursively();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        QFile::remove(PathOf("doc.txt"));
        WriteBytes(PathOf("doc.txt"), OldText.toUtf8());
        ASSERT_TRUE(QFile::setPermissions(PathOf("doc.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                                 QFile::WriteGroup | QFile::ReadOther |
                                                                 QFile::WriteOther));
    }
};

TEST_F(RecoveryFaultsTest, AnInPlaceSaveKilledAnywhereLosesNothing)
{
    if (InChild())
        return;
    if (QProcess::execute("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "true"}) != 0)
        GTEST_SKIP() << "no child can run as the user 65534 here (setpriv needs root)";
    ASSERT_TRUE(QFile::setPermissions(Folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
    const QByteArray oldBytes = OldText.toUtf8(), newBytes = NewText.toUtf8();
    Prepare();
    const std::optional<qint64> saveMs = RunChild(-1);
    ASSERT_TRUE(saveMs);
    ASSERT_EQ(ReadBytes(PathOf("doc.txt")), newBytes);
    EXPECT_TRUE(RecoveredTexts().isEmpty()) << "a completed save leaves no record";
    // The file is written at the end of the save, after the record is
    // secured: most kills fall there.
    const int kills = 10;
    int damaged = 0;
    for (int i = 0; i < kills; ++i) {
        const qint64 delay = *saveMs * (i < 4 ? i * 10 : 40 + (i - 4) * 60 / (kills - 5)) / 100;
        SCOPED_TRACE(QStringLiteral("killed %1 ms into a save of %2 ms").arg(delay).arg(*saveMs).toStdString());
        Prepare();
        ASSERT_TRUE(RunChild(delay));
        const QByteArray file = ReadBytes(PathOf("doc.txt"));
        if (file == oldBytes || file == newBytes)
            continue;
        ++damaged;
        EXPECT_TRUE(RecoveredTexts().contains(NewText)) << "the file is damaged and the text is not in a record";
    }
    std::cout << damaged << " of " << kills << " kills left the file half written; the record held the text"
              << std::endl;
}

} // namespace
