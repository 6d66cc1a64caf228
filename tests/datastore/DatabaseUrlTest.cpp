// PostgreSQL URLs as people type them: the scheme in any letter case, and passwords holding
// characters that a URL reserves. Whatever libpq makes of a malformed URL, no piece of the
// password reaches a message.
#include "datastore/DatabaseLocation.h"
#include "support/CliRunner.h"
#include "support/PostgresTestServer.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

TEST(DatabaseLocation, PasswordsWrittenWithReservedCharactersAreTakenOutWhole)
{
    struct Case
    {
        const char* url;
        const char* normalised;
        const char* written;
        const char* shown;
        const char* server;
    };
    const Case cases[] = {
        {"postgresql://team:secret@127.0.0.1:5433/corvane",
         "postgresql://team:secret@127.0.0.1:5433/corvane", "secret",
         "postgresql://team@127.0.0.1:5433/corvane", "team@127.0.0.1:5433/corvane"},
        {"POSTGRESQL://team:secret@127.0.0.1:5433/corvane",
         "postgresql://team:secret@127.0.0.1:5433/corvane", "secret",
         "postgresql://team@127.0.0.1:5433/corvane", "team@127.0.0.1:5433/corvane"},
        {"Postgres://team@db.example:5433/corvane", "postgres://team@db.example:5433/corvane", "",
         "postgres://team@db.example:5433/corvane", "team@db.example:5433/corvane"},
        {"postgresql://u:S3cr/etPW@127.0.0.1:41063/db",
         "postgresql://u:S3cr/etPW@127.0.0.1:41063/db", "S3cr/etPW",
         "postgresql://u@127.0.0.1:41063/db", "u@127.0.0.1:41063/db"},
        {"postgresql://u:12/34@127.0.0.1/db", "postgresql://u:12/34@127.0.0.1/db", "12/34",
         "postgresql://u@127.0.0.1/db", "u@127.0.0.1/db"},
        {"postgresql://u:a@b?c#d@127.0.0.1/db", "postgresql://u:a@b?c#d@127.0.0.1/db", "a@b?c#d",
         "postgresql://u@127.0.0.1/db", "u@127.0.0.1/db"},
        {"postgresql://u:S3cr%2FetPW@127.0.0.1/db", "postgresql://u:S3cr%2FetPW@127.0.0.1/db",
         "S3cr/etPW", "postgresql://u@127.0.0.1/db", "u@127.0.0.1/db"},
        {"postgresql://u@127.0.0.1/db?password=S3cr&sslmode=disable",
         "postgresql://u@127.0.0.1/db?password=S3cr&sslmode=disable", "",
         "postgresql://u@127.0.0.1/db?sslmode=disable", "u@127.0.0.1/db"},
        {"/home/a/email_list.db", "/home/a/email_list.db", "", "/home/a/email_list.db", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(DatabaseLocation::normalised(c.url), c.normalised);
        EXPECT_EQ(DatabaseLocation::writtenPassword(c.url), c.written);
        EXPECT_EQ(DatabaseLocation::withoutPassword(c.url), c.shown);
        if (DatabaseLocation::isPostgresUrl(c.url)) {
            EXPECT_EQ(DatabaseLocation::serverDatabase(c.url), c.server);
        }
    }
}

// corvane-cli with a URL whose password was not percent-encoded where libpq needs it (or that
// libpq cannot read at all): it says the URL is malformed and how to write the password, and
// prints no piece of it. Where libpq reads the password whole, the server's refusal is shown,
// still without it.
TEST(DatabaseUrlCli, NoPieceOfThePasswordIsEverShown)
{
    PostgresTestServer& server = PostgresTestServer::instance();
    const QString hostPort = QStringLiteral("127.0.0.1:%1").arg(server.port());
    const QStringList pieces = {"Zq7x", "Wv9k"};
    const std::pair<QString, bool> cases[] = {
        {"postgresql://u:Zq7x/Wv9k@" + hostPort + "/db", true},
        {"POSTGRESQL://u:Zq7x/Wv9k@" + hostPort + "/db", true},
        {"postgresql://u:Zq7x@Wv9k@" + hostPort + "/db", true},
        {"postgres://u:Zq7x%zzWv9k@" + hostPort + "/db", true},
        {"postgresql://u:Zq7x/Wv9k", true},
        {"postgresql://" + hostPort + "/db?password=Zq7x&port=Wv9k", true},
        {"postgresql://u:Zq7x%2FWv9k@" + hostPort + "/db", false},
        {"POSTGRES://u:Zq7x?Wv9k@" + hostPort + "/db", false},
        {"postgresql://u:Zq7x#Wv9k@" + hostPort + "/db", false},
        {"postgresql://u:Zq7x:Wv9k@" + hostPort + "/db", false},
    };
    for (const auto& [url, malformed] : cases) {
        SCOPED_TRACE(url.toStdString());
        for (const QStringList& command : {QStringList{"version"}, QStringList{"init"}}) {
            const CliRun run = runCli(QStringList{"--database", url} + command);
            EXPECT_EQ(run.status, 1);
            for (const QString& piece : pieces) {
                EXPECT_FALSE(run.out.contains(piece)) << run.out.toStdString();
                EXPECT_FALSE(run.err.contains(piece)) << run.err.toStdString();
            }
            EXPECT_EQ(run.err.contains("The PostgreSQL database URL is malformed. If its "
                                       "password holds any of the characters @ : / ? # & %, "
                                       "write each one percent-encoded (for example / as %2F "
                                       "and @ as %40)."),
                      malformed)
                << run.err.toStdString();
            // Read as written, the URL reaches the server, which knows no user u.
            if (!malformed) {
                EXPECT_TRUE(run.err.contains("\"u\"")) << run.err.toStdString();
            }
        }
    }
}

// The scheme in capitals is a PostgreSQL URL like any other (libpq reads only lower case).
TEST(DatabaseUrlCli, TheSchemeMayBeWrittenInAnyCase)
{
    const QString url = PostgresTestServer::instance().createDatabase();
    ASSERT_TRUE(url.startsWith("postgresql://"));
    for (const QString& scheme :
         {QStringLiteral("POSTGRESQL://"), QStringLiteral("PostgreSQL://")}) {
        const QString written = scheme + url.mid(int(strlen("postgresql://")));
        const CliRun init = runCli({"--database", written, "init"});
        EXPECT_EQ(init.status, 0) << init.err.toStdString();
        EXPECT_EQ(init.out, url + "\n");
        EXPECT_EQ(runCli({"--database", written, "version"}).out, CORVANE_VERSION_TEXT "\n");
    }
}
