// corvane-cli db-password: the PostgreSQL database's password from standard input, checked by
// connecting and stored protected for the other commands.
#include "datastore/DatabaseLocation.h"
#include "datastore/DatabasePassword.h"
#include "support/CliRunner.h"
#include "support/PostgresTestServer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Follows a password through the command on a PostgreSQL database that demands one: refused while
// it is missing, refused while it is wrong, then stored and used by init, list-create and lists.
// The commands run as separate programs, and the test reads DatabasePassword::stored in its own
// process to see what they left behind. Wrong usage ends with status 2, a refused connection with
// 1, and neither stores a password.
const QByteArray Right = "cli r1ght pass";
const QByteArray Wrong = "cli-wrong-pass";

QByteArray settingsText()
{
    // A settings file that cannot be opened reads as empty text.
    QFile file(DatabaseLocation::settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(DatabasePasswordCli, StoredPasswordServesTheOtherCommands)
{
    const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);

    const CliRun before = runCli({"--database", url, "lists"});
    EXPECT_EQ(before.status, 1);
    EXPECT_TRUE(before.err.contains("needs a password")) << before.err.toStdString();

    const CliRun wrong =
        runCli({"--database", url, "db-password", "--password-stdin"}, Wrong + "\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.err.contains("password authentication failed")) << wrong.err.toStdString();
    // The message may say that the login failed, but must not repeat the password that was typed.
    EXPECT_FALSE(wrong.err.contains(Wrong));
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(DatabasePassword::stored(url), "");

    // Just the first line is the password. The second line is there to show that it does not
    // become part of the stored value.
    const CliRun stored =
        runCli({"--database", url, "db-password", "--password-stdin"}, Right + "\nnot read\n");
    EXPECT_EQ(stored.status, 0) << stored.err.toStdString();
    EXPECT_EQ(stored.out, "");
    EXPECT_EQ(stored.err, "");
    // The settings must not hold the password in clear, while stored() still gives it back as it
    // was entered.
    EXPECT_FALSE(settingsText().contains(Right));
    EXPECT_EQ(DatabasePassword::stored(url), QString::fromUtf8(Right));

    // The order matters: list-create makes the list Team, which the output of lists is compared
    // with after the loop.
    for (const QStringList& command :
         {QStringList{"init"}, QStringList{"list-create", "Team"}, QStringList{"lists"}}) {
        const CliRun run = runCli(QStringList{"--database", url} + command);
        EXPECT_EQ(run.status, 0) << command.join(' ').toStdString() << ": "
                                 << run.err.toStdString();
    }
    EXPECT_EQ(runCli({"--database", url, "lists"}).out, "Team\t0\n");
}

TEST(DatabasePasswordCli, WrongUsage)
{
    const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
    // Without --password-stdin, with nothing on standard input, or on the SQLite file.
    EXPECT_EQ(runCli({"--database", url, "db-password"}, Right + "\n").status, 2);
    EXPECT_EQ(runCli({"--database", url, "db-password", "--password-stdin"}).status, 2);
    EXPECT_EQ(runCli({"db-password", "--password-stdin"}, Right + "\n").status, 2);
    EXPECT_EQ(DatabasePassword::stored(url), "");
}
