#include "datastore/Schema.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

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
          "Password"}},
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

TEST(Schema, NamesResolveWhateverTheirCase)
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

TEST(Schema, ExistingFileIsOpenedNotRecreated)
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

TEST(Schema, ListNamesAreUniqueWithoutRegardToCase)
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
    Connections_DB::Execute("PRAGMA user_version=1");
    Connections_DB::CloseDatabase();

    Connections_DB::OpenDatabase();
    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("PRAGMA user_version").toInt(), Schema::Version);
    EXPECT_EQ(columnsOf("Suppression"),
              QStringList({"EmailAdd", "Reason", "Date", "Note", "BroadGroup", "MessageId"}));
    EXPECT_EQ(columnsOf("AccountDeliverability"),
              QStringList({"BroadAccount", "UnsubscribeMailto", "UnsubscribeUrl", "DkimDomain",
                           "DkimSelector", "DkimKeyFile", "TextAlternative"}));
    EXPECT_EQ(db.scalar("SELECT BroadAccount FROM DeliverAccount").toString(), "Kept");
    EXPECT_EQ(columnsOf("DeliverAccount").size(), 8);
}
