// Command-line arguments that are not UTF-8: file names in another encoding and texts typed
// in one. A shell passes the raw bytes (Qt's own process launcher would encode them as UTF-8).
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "lists/ListCatalog.h"
#include "support/TestHome.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace corvane;
using namespace corvane::test;

namespace {

struct ShellRun
{
    int status = -1;
    QString out;
    QString err;
};

// Runs corvane-cli through /bin/sh; script may use printf escapes to make raw bytes. "$CLI"
// stands for the program with its --home option.
ShellRun runShell(const QString& script)
{
    Connections_DB::CloseDatabase();
    QProcess process;
    process.setWorkingDirectory(TestHome::scratchFolder());
    process.start(
        "/bin/sh",
        {"-c", "cli=\"$0\"; home=\"$1\"; CLI() { \"$cli\" --home \"$home\" \"$@\"; }; " + script,
         CORVANE_CLI_PATH, TestHome::appFolder()});
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

TEST(ArgumentBytes, TwoNamesThatDifferOnlyInNonUtf8BytesStayTwo)
{
    const ShellRun first = runShell("CLI list-create \"$(printf 'caf\\351')\"");
    EXPECT_EQ(first.status, 0) << first.err.toStdString();
    const ShellRun second = runShell("CLI list-create \"$(printf 'caf\\350')\"");
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(runShell("CLI lists").out.count('\n'), 2);
}

TEST(ArgumentBytes, AFileNamedInLatin1IsFound)
{
    Connections_DB::OpenDatabase();
    ListCatalog::create("people", QString());
    // "café.txt" with its name in Latin-1.
    const QByteArray name = QFile::encodeName(TestHome::scratchFolder()) + "/caf\xE9.txt";
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const char text[] = "ann@b.co\r\nbob@c.org\r\n";
    ASSERT_EQ(::write(fd, text, sizeof text - 1), ssize_t(sizeof text - 1));
    ::close(fd);

    const ShellRun run = runShell("CLI import people \"$(printf 'caf\\351.txt')\" --format text");
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "imported: 2\nskipped: 0\n");
    Connections_DB::OpenDatabase();
    EXPECT_EQ(ListCatalog::memberCount("people"), 2);
}

} // namespace
