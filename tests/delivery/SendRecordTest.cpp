// The record of a send: what one record writes on either engine (the address anew, the
// entry's count and date, all or nothing), and the announcement of each committed record, so
// the windows showing the entry follow a run; a record the database refuses is not announced.
#include "support/SendFixture.h"

#include "core/DateText.h"
#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "run/SendRecord.h"
#include "support/DatabaseEngines.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class SendRecordAnnouncements : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(SendRecordAnnouncements);

const QDateTime When(QDate(2024, 3, 1), QTime(9, 30));

} // namespace

TEST_P(SendRecordAnnouncements, EachCommittedRecordIsAChangeOfTheEntrysGroup)
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    QStringList heard;
    QObject receiver;
    QObject::connect(&ChangeNotifier::instance(), &ChangeNotifier::entriesChanged, &receiver,
                     [&heard](const QString& group) { heard << group; });

    SendRecord record(key);
    record.recordSent("m0@x.org", 1, When);
    EXPECT_EQ(heard, QStringList{key.group});

    refuseWrites("sendlist", "INSERT", "no", "NEW.emailadd='m1@x.org'");
    EXPECT_THROW(record.recordSent("m1@x.org", 2, When), Error);
    EXPECT_EQ(heard.size(), 1);
    EXPECT_EQ(record.sentCount(), 1);

    if (onPostgres()) {
        // A run several senders share records in one statement of its own.
        record.shareRun("this sender");
        record.recordSent("m2@x.org", 2, When);
        EXPECT_EQ(heard, QStringList({key.group, key.group}));
        EXPECT_EQ(record.sharedTotal(), 2);
    }
}

namespace {

// What one record writes, on either engine: on SQLite a transaction of its statements, on
// PostgreSQL one statement (one round trip) that does the same.
class SendRecordWrites : public EngineTest
{
protected:
    static QString scalar(const QString& sql)
    {
        return Connections_DB::gConnection().scalar(sql).toString();
    }
};
CORVANE_ON_BOTH_ENGINES(SendRecordWrites);

} // namespace

TEST_P(SendRecordWrites, ARecordWritesTheAddressAnewWithTheEntrysCountAndDate)
{
    SendFixture::makeList("L", SendFixture::numbered(3));
    SendFixture::makeList("L2", SendFixture::numbered(1));
    const QString message = SendFixture::writeMessage("m.txt", "x");
    const EntryKey key = SendFixture::makeEntry("L", message, 25);
    SendFixture::addEntry("L2", message);
    const QString otherTotal = scalar("SELECT TotalSent FROM mainBroadGroup WHERE [List]='L2'");
    const QDateTime later = When.addSecs(3600);
    SendRecord record(key);
    record.recordSent("m0@x.org", 1, When);
    record.recordSent("m1@x.org", 2, When);
    // Sent again from the first member: the address's row is replaced, not added to.
    record.recordSent("m0@x.org", 3, later);

    EXPECT_EQ(record.sentCount(), 2);
    EXPECT_TRUE(record.isSent("m0@x.org"));
    EXPECT_FALSE(record.isSent("m2@x.org"));
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist WHERE emailadd='m0@x.org'"), "1");
    EXPECT_EQ(scalar("SELECT lastupdated FROM sendlist WHERE emailadd='m0@x.org'"),
              DateText::format(later));
    EXPECT_EQ(scalar("SELECT status FROM sendlist WHERE emailadd='m0@x.org'"), "1");
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt' AND "
                     "[List]='L'"),
              "3");
    EXPECT_EQ(scalar("SELECT [Date] FROM mainBroadGroup WHERE Message='m.txt' AND [List]='L'"),
              DateText::format(later));
    // The group's other entry is not touched.
    EXPECT_EQ(scalar("SELECT count(*) FROM sendlist WHERE list_id='L2'"), "0");
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE [List]='L2'"), otherTotal);
}

// A record is whole or not at all: when the entry's count cannot be written, the address is
// not recorded either, and the earlier record of the address stays as it was.
TEST_P(SendRecordWrites, ARecordTheDatabaseRefusesLeavesNothingBehind)
{
    SendFixture::makeList("L", SendFixture::numbered(2));
    const EntryKey key = SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "x"), 25);
    SendRecord record(key);
    record.recordSent("m0@x.org", 1, When);
    refuseWrites("mainBroadGroup", "UPDATE", "no");

    EXPECT_THROW(record.recordSent("m1@x.org", 2, When), Error);
    EXPECT_THROW(record.recordSent("m0@x.org", 2, When.addSecs(60)), Error);
    EXPECT_EQ(record.sentCount(), 1);
    EXPECT_FALSE(record.isSent("m1@x.org"));
    EXPECT_EQ(scalar("SELECT lastupdated FROM sendlist WHERE emailadd='m0@x.org'"),
              DateText::format(When));
    EXPECT_EQ(scalar("SELECT TotalSent FROM mainBroadGroup WHERE Message='m.txt'"), "1");
}
