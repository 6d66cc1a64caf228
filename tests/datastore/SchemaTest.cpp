#include "datastore/Schema.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseLocation.h"
#include "datastore/DatabaseSecret.h"
#include "datastore/KeyedMarks.h"
#include "datastore/Statement.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/PostgresTestServer.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvane;
using corvane::test::TestHome;

namespace {

QStringList columnsOf(const QString& table)
{
    QStringList names;
    Statement info = Connections_DB::gConnection().prepare(
        QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    while (info.step())
        names << info.text(0);
    return names;
}

QStringList memberColumns(const QString& data)
{
    QStringList names = {"EmailAdd", "FirstName", "LastName"};
    for (int i = 1; i <= 10; ++i)
        names << data + QString::number(i);
    return names;
}

} // namespace

TEST(Schema, NewFileHasEveryTableWithColumnsInOrder)
{
    Connections_DB::OpenDatabase();
    EXPECT_TRUE(QFile::exists(TestHome::appFolder() + "/email_list.db"));

    const QList<QPair<QString, QStringList>> expected = {
        {"List_Names", {"lstName", "Description"}},
        {"Emails", QStringList{"List_ID"} + memberColumns("Data")},
        {"broadGroup", {"broadname", "Description"}},
        {"mainBroadGroup",
         {"BroadGroup", "List", "Message", "DeliveryAcc", "Date", "TotalSent", "Originator", "To",
          "Subject", "Attachment", "Filename"}},
        {"DeliverAccount",
         {"BroadAccount", "Description", "From", "Reply", "SMTP", "AuthenOp", "UserName",
          "Password", "ServerPort", "ServerSecurity"}},
        {"SMTPoption",
         {"SMTPport", "Timeout", "Block", "BlockSec", "Delay", "BlockOp", "DelayOp", "TimeDelay"}},
        {"sendlist", {"broadgroup", "list_id", "message", "emailadd", "lastupdated", "status"}},
        {"proginfo", {"ver", "Email1", "Email2", "supportURL1", "supportURL2"}},
        {"temp", memberColumns("data") + QStringList{"tempfield"}},
        {"ImportTemp", memberColumns("data") + QStringList{"tempfield"}},
        {"emailtmp", {"emailadd", "List_ID"}},
    };
    for (const auto& [table, columns] : expected)
        EXPECT_EQ(columnsOf(table), columns) << table.toStdString();
}

TEST(Schema, SeedRowsAndVersion)
{
    Database& db = Connections_DB::gConnection();
    auto options = Connections_DB::OpenResultSet("SELECT * FROM SMTPoption");
    ASSERT_EQ(options->RecordCount(), 1);
    EXPECT_EQ(Connections_DB::FieldValue(*options, "SMTPport").toInt(), 25);
    EXPECT_EQ(Connections_DB::FieldValue(*options, "Timeout").toInt(), 60);
    EXPECT_EQ(Connections_DB::FieldValue(*options, "TimeDelay"), QVariant(true));
    EXPECT_EQ(Connections_DB::FieldValue(*options, "BlockOp"), QVariant(false));
    EXPECT_EQ(Connections_DB::FieldValue(*options, "DelayOp"), QVariant(false));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM proginfo").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT ver FROM proginfo").toString(), QString(CORVANE_VERSION_TEXT));
    EXPECT_GE(db.scalar("PRAGMA user_version").toInt(), 1);
}

// Names, the tables' rows and their uniqueness behave alike on both engines.
class SchemaOnEngines : public test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(SchemaOnEngines);

TEST_P(SchemaOnEngines, NamesResolveWhateverTheirCase)
{
    Connections_DB::ExecuteSql(
        "INSERT INTO emails (list_id, EMAILADD) VALUES ('Friends', 'a@b.c')\r\n"
        "INSERT INTO SENDLIST (BroadGroup) VALUES ('g')\r\n",
        true);
    auto rs = Connections_DB::OpenResultSet("SELECT EmailAdd FROM EMAILS WHERE LIST_ID='friends'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Fields("emailadd").toString(), "a@b.c");
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM sendList").toInt(), 1);
}

TEST_P(SchemaOnEngines, ExistingFileIsOpenedNotRecreated)
{
    Connections_DB::Execute("INSERT INTO List_Names (lstName) VALUES ('Kept')");
    Connections_DB::Execute("UPDATE proginfo SET Email1='x@y.z'");
    Connections_DB::CloseDatabase();
    Connections_DB::OpenDatabase();
    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("SELECT lstName FROM List_Names").toString(), "Kept");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM proginfo").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT Email1 FROM proginfo").toString(), "x@y.z");
}

TEST(Schema, FileThatIsNotADatabaseIsNeverOverwritten)
{
    const QString path = TestHome::appFolder() + "/email_list.db";
    const QByteArray junk("This is a letter, not a database.\n");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(junk.repeated(200));
    }
    try {
        Connections_DB::OpenDatabase();
        FAIL() << "opening a non-database must fail";
    } catch (const Error& error) {
        EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
    }
    EXPECT_FALSE(Connections_DB::IsOpen());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk.repeated(200));
}

TEST(Schema, FileWhoseJournalCannotBeMadeNamesTheFileAndWhy)
{
    const QString path = TestHome::appFolder() + "/email_list.db";
    {
        Database made(path);
    }
    QFile::remove(path + "-wal");
    QFile::remove(path + "-shm");
    // Something in the way of the journal beside the file, as a read-only folder would be
    // (permissions do not hold back the root user the tests may run as).
    ASSERT_TRUE(QDir().mkdir(path + "-wal"));
    try {
        Database db(path);
        FAIL() << "opened although the journal cannot be made";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), ErrorCode::DatabaseOpen);
        EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
        EXPECT_TRUE(error.description().contains("email_list.db-wal"))
            << error.description().toStdString();
    }
}

TEST_P(SchemaOnEngines, ListNamesAreUniqueWithoutRegardToCase)
{
    Connections_DB::Execute("INSERT INTO List_Names (lstName) VALUES ('Friends')");
    EXPECT_THROW(Connections_DB::Execute("INSERT INTO List_Names (lstName) VALUES ('FRIENDS')"),
                 Error);
}

// A file of the first version gains the tables of every later version when opened; what it
// held stays.
TEST(Schema, VersionOneFileMigratesToTheLaterTables)
{
    Connections_DB::Execute("INSERT INTO DeliverAccount (BroadAccount) VALUES ('Kept')");
    Connections_DB::Execute("DROP TABLE AccountDeliverability");
    Connections_DB::Execute("DROP TABLE Suppression");
    Connections_DB::Execute("ALTER TABLE DeliverAccount DROP COLUMN ServerPort");
    Connections_DB::Execute("ALTER TABLE DeliverAccount DROP COLUMN ServerSecurity");
    Connections_DB::Execute("PRAGMA user_version=1");
    Connections_DB::CloseDatabase();

    Connections_DB::OpenDatabase();
    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Schema::Version);
    EXPECT_EQ(columnsOf("Suppression"), QStringList({"EmailAdd", "Reason", "Date", "Note",
                                                     "BroadGroup", "MessageId", "EmailKey"}));
    EXPECT_EQ(columnsOf("AccountDeliverability"),
              QStringList({"BroadAccount", "UnsubscribeMailto", "UnsubscribeUrl", "DkimDomain",
                           "DkimSelector", "DkimKeyFile", "TextAlternative", "ReturnPath",
                           "PostalAddress"}));
    EXPECT_EQ(db.scalar("SELECT BroadAccount FROM DeliverAccount").toString(), "Kept");
    EXPECT_EQ(columnsOf("DeliverAccount"),
              QStringList({"BroadAccount", "Description", "From", "Reply", "SMTP", "AuthenOp",
                           "UserName", "Password", "ServerPort", "ServerSecurity"}));
    // The account kept has no port or security of its own: it keeps the global port.
    EXPECT_TRUE(db.scalar("SELECT ServerPort FROM DeliverAccount").isNull());
    EXPECT_TRUE(db.scalar("SELECT ServerSecurity FROM DeliverAccount").isNull());
}

// A file of version 4 kept suppressed addresses unique only in ASCII letter case: opened, each
// gets its case-folded key, and an address kept twice in two cases keeps its first entry.
TEST(Schema, VersionFourFileKeysItsSuppressedAddresses)
{
    Connections_DB::OpenDatabase();
    Database& db = Connections_DB::gConnection();
    db.exec("DROP TABLE Suppression");
    db.exec("CREATE TABLE Suppression (EmailAdd TEXT COLLATE NOCASE, Reason TEXT COLLATE "
            "NOCASE, [Date] TEXT COLLATE NOCASE, Note LONGTEXT COLLATE NOCASE, BroadGroup TEXT "
            "COLLATE NOCASE, MessageId TEXT COLLATE NOCASE)");
    db.exec("CREATE UNIQUE INDEX ix_suppression ON Suppression(EmailAdd)");
    // What later versions added is not there either.
    db.exec("DROP TABLE DatabaseSecret");
    db.exec("DROP TABLE CopyToken");
    db.exec("ALTER TABLE AccountDeliverability DROP COLUMN ReturnPath");
    db.exec("ALTER TABLE AccountDeliverability DROP COLUMN PostalAddress");
    db.exec("ALTER TABLE DeliverAccount DROP COLUMN ServerPort");
    db.exec("ALTER TABLE DeliverAccount DROP COLUMN ServerSecurity");
    for (const char* row : {"('jörg@example.de', 'unsubscribed')", "('Ann@example.com', 'manual')",
                            "('JÖRG@example.de', 'complaint')"})
        db.exec(QStringLiteral("INSERT INTO Suppression (EmailAdd, Reason) VALUES %1")
                    .arg(QString::fromUtf8(row)));
    db.exec("PRAGMA user_version=4");
    Connections_DB::CloseDatabase();

    Connections_DB::OpenDatabase();
    Database& opened = Connections_DB::gConnection();
    EXPECT_EQ(opened.scalar("PRAGMA user_version").toInt(), Schema::Version);
    Statement rows = opened.prepare("SELECT EmailAdd, EmailKey, Reason FROM Suppression ORDER BY "
                                    "rowid");
    QStringList kept;
    while (rows.step())
        kept << rows.text(0) + "|" + rows.text(1) + "|" + rows.text(2);
    EXPECT_EQ(kept, QStringList({QString::fromUtf8("jörg@example.de|jörg@example.de|unsubscribed"),
                                 "Ann@example.com|ann@example.com|manual"}));
    EXPECT_THROW(opened.exec("INSERT INTO Suppression (EmailAdd, EmailKey) VALUES ('x', "
                             "'ann@example.com')"),
                 Error);
}

// A database gets its secret when it is made, or when a version that knows of it first opens
// it; the secret stays with the database and no two databases share one.
TEST_P(SchemaOnEngines, EachDatabaseHasASecretOfItsOwnThatStays)
{
    Database& db = Connections_DB::gConnection();
    const QByteArray secret = DatabaseSecret::tokenKey(db);
    EXPECT_EQ(secret.size(), 32);
    Connections_DB::CloseDatabase();
    EXPECT_EQ(DatabaseSecret::tokenKey(Connections_DB::gConnection()), secret);

    const QString other = test::useEngine(GetParam());
    if (!onPostgres()) {
        for (const char* ending : {"", "-wal", "-shm"})
            QFile::remove(other + QLatin1String(ending));
    }
    EXPECT_NE(DatabaseSecret::tokenKey(Connections_DB::gConnection()), secret);
}

TEST(Schema, AFileOfVersionFiveGainsItsSecretAndTheReturnPath)
{
    Connections_DB::Execute("INSERT INTO AccountDeliverability (BroadAccount) VALUES ('Kept')");
    Connections_DB::Execute("DROP TABLE DatabaseSecret");
    Connections_DB::Execute("DROP TABLE CopyToken");
    Connections_DB::Execute("ALTER TABLE AccountDeliverability DROP COLUMN ReturnPath");
    Connections_DB::Execute("ALTER TABLE AccountDeliverability DROP COLUMN PostalAddress");
    Connections_DB::Execute("ALTER TABLE DeliverAccount DROP COLUMN ServerPort");
    Connections_DB::Execute("ALTER TABLE DeliverAccount DROP COLUMN ServerSecurity");
    Connections_DB::Execute("PRAGMA user_version=5");
    Connections_DB::CloseDatabase();

    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Schema::Version);
    EXPECT_EQ(DatabaseSecret::tokenKey(db).size(), 32);
    EXPECT_EQ(columnsOf("CopyToken"), QStringList({"CopyKey", "EmailAdd", "BroadGroup"}));
    EXPECT_EQ(columnsOf("AccountDeliverability").mid(7),
              QStringList({"ReturnPath", "PostalAddress"}));
    EXPECT_EQ(db.scalar("SELECT BroadAccount FROM AccountDeliverability").toString(), "Kept");
}

TEST(Schema, AFileOfVersionSevenGainsTheNamesOfDataColumns)
{
    Connections_DB::Execute("INSERT INTO List_Names (lstName) VALUES ('Kept')");
    Connections_DB::Execute("DROP TABLE ListColumnLabel");
    Connections_DB::Execute("ALTER TABLE DeliverAccount DROP COLUMN ServerPort");
    Connections_DB::Execute("ALTER TABLE DeliverAccount DROP COLUMN ServerSecurity");
    Connections_DB::Execute("ALTER TABLE AccountDeliverability DROP COLUMN PostalAddress");
    Connections_DB::Execute("PRAGMA user_version=7");
    Connections_DB::CloseDatabase();

    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Schema::Version);
    EXPECT_EQ(columnsOf("ListColumnLabel"), QStringList({"List_ID", "Position", "Label"}));
    db.exec("INSERT INTO ListColumnLabel VALUES ('Kept', 1, 'Town')");
    // One name per list and column.
    EXPECT_THROW(db.exec("INSERT INTO ListColumnLabel VALUES ('KEPT', 1, 'City')"), Error);
    EXPECT_EQ(db.scalar("SELECT lstName FROM List_Names").toString(), "Kept");
}

// A file of an earlier version keys its marks from the moment it is opened by this one: the
// copies it sent before keep being answered by their unkeyed marks, later ones never are.
TEST(Schema, AFileOfVersionNineKeysItsMarksFromItsUpgrade)
{
    Connections_DB::Execute("DROP TABLE KeyedMarks");
    Connections_DB::Execute("DROP INDEX ix_sendlist_address");
    Connections_DB::Execute("ALTER TABLE AccountDeliverability DROP COLUMN PostalAddress");
    Connections_DB::Execute("PRAGMA user_version=9");
    Connections_DB::CloseDatabase();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Schema::Version);
    const QDateTime since = KeyedMarks::since(db);
    EXPECT_GE(since, before);
    EXPECT_LE(since, QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM KeyedMarks").toInt(), 1);
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM sqlite_master WHERE name='ix_sendlist_address'").toInt(),
        1);
    // Opened again, it keeps its moment.
    Connections_DB::CloseDatabase();
    EXPECT_EQ(KeyedMarks::since(Connections_DB::gConnection()), since);
}

// A file of version 9 gains the accounts' postal addresses; the settings kept stay, without one.
TEST(Schema, AFileOfVersionNineGainsThePostalAddressOfAccounts)
{
    Connections_DB::Execute("INSERT INTO AccountDeliverability (BroadAccount, ReturnPath) VALUES "
                            "('Kept', 'bounce@club.example')");
    Connections_DB::Execute("ALTER TABLE AccountDeliverability DROP COLUMN PostalAddress");
    Connections_DB::Execute("PRAGMA user_version=9");
    Connections_DB::CloseDatabase();

    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Schema::Version);
    EXPECT_EQ(columnsOf("AccountDeliverability").last(), "PostalAddress");
    EXPECT_EQ(db.scalar("SELECT ReturnPath FROM AccountDeliverability").toString(),
              "bounce@club.example");
    EXPECT_TRUE(db.scalar("SELECT PostalAddress FROM AccountDeliverability").isNull());
}

// corvane-cli init on an empty PostgreSQL database creates the tables and seed rows; a
// database that holds another program's tables is refused and left as it was.
TEST(PostgresSchema, InitCreatesTheSchemaAndRefusesAForeignDatabase)
{
    test::PostgresTestServer& server = test::PostgresTestServer::instance();
    const QString url = server.createDatabase();
    const test::CliRun init = test::runCli({"--database", url, "init"});
    EXPECT_EQ(init.status, 0) << init.err.toStdString();
    EXPECT_EQ(init.out, url + "\n");
    EXPECT_EQ(test::runCli({"--database", url, "version"}).out,
              QString(CORVANE_VERSION_TEXT) + "\n");

    const QString foreign = server.createDatabase();
    test::PostgresTestServer::execute(foreign, "CREATE TABLE invoices (id integer)");
    const test::CliRun refused = test::runCli({"--database", foreign, "init"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains("holds no Corvane tables")) << refused.err.toStdString();
    EXPECT_THROW(test::PostgresTestServer::execute(foreign, "SELECT 1 FROM list_names"),
                 std::runtime_error);
}

// The main window's caption names a PostgreSQL database; the SQLite file adds nothing.
TEST(DatabaseLocation, CaptionAndUrls)
{
    const QString url = "postgresql://team:secret@127.0.0.1:5433/corvane";
    EXPECT_EQ(DatabaseLocation::withoutPassword(url), "postgresql://team@127.0.0.1:5433/corvane");
    EXPECT_EQ(DatabaseLocation::captionSuffix(url), " - PostgreSQL team@127.0.0.1:5433/corvane");
    EXPECT_EQ(DatabaseLocation::captionSuffix("/home/a/email_list.db"), "");
    EXPECT_TRUE(DatabaseLocation::isPostgresUrl("postgres://a@127.0.0.1/x"));
    EXPECT_FALSE(DatabaseLocation::isPostgresUrl("/tmp/postgresql.db"));
}

// The engine in use: $CORVANE_DATABASE, else the application folder's settings, else the file.
TEST(DatabaseLocation, ChoiceOfTheDatabase)
{
    EXPECT_EQ(DatabaseLocation::current(), Connections_DB::databaseFile());
    DatabaseLocation::save("postgresql://a@127.0.0.1:5433/x");
    EXPECT_EQ(DatabaseLocation::current(), "postgresql://a@127.0.0.1:5433/x");
    setenv("CORVANE_DATABASE", "postgresql://b@127.0.0.1:5434/y", 1);
    EXPECT_EQ(DatabaseLocation::current(), "postgresql://b@127.0.0.1:5434/y");
    unsetenv("CORVANE_DATABASE");
    DatabaseLocation::save(QString());
    EXPECT_EQ(DatabaseLocation::current(), Connections_DB::databaseFile());
}
