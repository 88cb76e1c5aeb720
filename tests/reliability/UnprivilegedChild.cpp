/*
 * Reruns the current test through setpriv as user and group 65534 with supplementary groups
 * cleared. The parent's folder reaches the child in an environment variable, which
 * UnprivilegedChildFolder reads back so the child can take its own branch.
 */
#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include "Reliability.h"

namespace {

const char *const FolderVariable = "SCRIVANE_TEST_FOLDER";

QStringList AsUnprivilegedUser(const QStringList &command)
{
    return QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + command;
}

} // namespace

QString UnprivilegedChildFolder()
{
    return qEnvironmentVariable(FolderVariable);
}

std::optional<QString> RunTestAsUnprivilegedChild(const QString &folder)
{
    // Probes setpriv with the same options on true. A nonzero result, whether setpriv is absent or
    // not allowed to switch users, means no child can run here.
    if (QProcess::execute("setpriv", AsUnprivilegedUser({"true"})) != 0)
        return std::nullopt;
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(FolderVariable, folder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter names only the running suite and test, so the child runs just this test. Merged
    // channels put its error output into the returned text.
    child.start("setpriv", AsUnprivilegedUser({QCoreApplication::applicationFilePath(),
                                               QStringLiteral("--gtest_filter=%1.%2")
                                                   .arg(test->test_suite_name(), test->name())}));
    // A child still running after a minute is killed, and whatever output was read is returned
    // anyway.
    if (!child.waitForFinished(60000))
        child.kill();
    return QString::fromUtf8(child.readAll());
}
