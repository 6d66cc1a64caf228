// The record of a send announces each committed record, so the windows showing the entry
// follow a run; a record the database refuses is not announced.
#include "support/SendFixture.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "delivery/SendRecord.h"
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
