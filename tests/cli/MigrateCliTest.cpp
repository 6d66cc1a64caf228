// corvane-cli migrate: the SQLite file into an empty PostgreSQL database and back.
#include "broadcast/AccountService.h"
#include "broadcast/EntryService.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseSecret.h"
#include "datastore/KeyedMarks.h"
#include "support/CliRunner.h"
#include "support/PostgresTestServer.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QFile>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Lists, members, a group, an account with a protected password, an entry and a send record.
void fillTheFile()
{
    // The apostrophe in the second address would break a copy that pasted values into its SQL
    // text.
    TestData::list("Friends", {{"ann@x.com", "Ann", "A"}, {"O'Neil@x.com", "Bob"}});
    // With the two members of Friends this makes the 252 rows of Emails that the migration
    // reports.
    TestData::numberedList("Many", 250);
    TestData::group("Club");
    DeliveryAccount account = TestData::account("Main");
    account.authentication = true;
    account.userName = "user";
    account.setPassword("s3cret pass");
    AccountService::create(account);
    ASSERT_EQ(EntryService::addList("Club", "Friends"), EntryService::AddOutcome::Added);
    ASSERT_EQ(EntryService::addMessage(TestData::entry("Club", "Friends", "m.txt", "Main")),
              EntryService::AddOutcome::Added);
    // The send record is written straight into the table, since no message is really sent here.
    Connections_DB::Execute("INSERT INTO sendlist (broadgroup, list_id, message, emailadd, "
                            "lastupdated, status) VALUES ('Club', 'Friends', 'm.txt', "
                            "'ann@x.com', 'Dec 1 2026 10:00:00', '1')");
}

void removeTheFile()
{
    // The connection must be closed first, as it would otherwise still hold the files that are
    // removed.
    Connections_DB::CloseDatabase();
    // SQLite keeps the -wal and -shm files beside a database in write-ahead mode. Left behind,
    // they could be taken for part of the new file of the same name.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(Connections_DB::databaseFile() + QLatin1String(suffix));
}

} // namespace

TEST(MigrateCli, ThereAndBackKeepsEveryTableAndMember)
{
    fillTheFile();
    const QString lists = runCli({"lists"}).out;
    const QString friends = runCli({"members", "Friends"}).out;
    const QString many = runCli({"members", "Many"}).out;
    const QString entries = runCli({"entries", "Club"}).out;
    const QByteArray secret = DatabaseSecret::tokenKey(Connections_DB::gConnection());
    const QDateTime keyedSince = QDateTime(QDate(2026, 11, 2), QTime(8, 0), QTimeZone::utc());
    TestData::marksKeyedSince(keyedSince);
    const QString url = PostgresTestServer::instance().createDatabase();

    const CliRun to = runCli({"migrate", "--to", url});
    ASSERT_EQ(to.status, 0) << to.err.toStdString();
    for (const char* line : {"List_Names\t2\n", "Emails\t252\n", "broadGroup\t1\n",
                             "mainBroadGroup\t2\n", "DeliverAccount\t1\n", "SMTPoption\t1\n",
                             "sendlist\t1\n", "proginfo\t1\n", "DatabaseSecret\t1\n"}) {
        EXPECT_TRUE(to.out.contains(line)) << line << " in " << to.out.toStdString();
    }
    // The senders of a run under way belong to their own database.
    EXPECT_FALSE(to.out.contains("SendClaim")) << to.out.toStdString();
    EXPECT_FALSE(to.out.contains("SendSender")) << to.out.toStdString();
    // The server's database answers as the file did.
    EXPECT_EQ(runCli({"--database", url, "lists"}).out, lists);
    EXPECT_EQ(runCli({"--database", url, "members", "friends"}).out, friends);
    EXPECT_EQ(runCli({"--database", url, "entries", "Club"}).out, entries);
    // The secret goes along, so the links of copies sent before keep working, and so does the
    // moment marks were keyed since, which the send records are read against.
    {
        Database server(url);
        EXPECT_EQ(DatabaseSecret::tokenKey(server), secret);
        EXPECT_EQ(KeyedMarks::since(server), keyedSince);
    }
    // A database that holds data is never copied into.
    const CliRun again = runCli({"migrate", "--to", url});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains("already holds data")) << again.err.toStdString();

    removeTheFile();
    const CliRun back = runCli({"migrate", "--from", url});
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_EQ(back.out, to.out);
    EXPECT_EQ(runCli({"lists"}).out, lists);
    EXPECT_EQ(runCli({"members", "Friends"}).out, friends);
    EXPECT_EQ(runCli({"members", "Many"}).out, many);
    EXPECT_EQ(runCli({"entries", "Club"}).out, entries);
    const auto stored = AccountService::find("Main");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->authentication);
    EXPECT_EQ(stored->clearPassword(), "s3cret pass");
}

TEST(MigrateCli, WrongUsage)
{
    // A direction is required, its database must be a PostgreSQL address and not a file path, and
    // --to and --from exclude each other.
    EXPECT_EQ(runCli({"migrate"}).status, 2);
    EXPECT_EQ(runCli({"migrate", "--to", "/tmp/file.db"}).status, 2);
    EXPECT_EQ(runCli({"migrate", "--to", "postgresql://a@127.0.0.1:1/x", "--from",
                      "postgresql://a@127.0.0.1:1/x"})
                  .status,
              2);
}
