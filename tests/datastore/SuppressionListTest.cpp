#include "datastore/SuppressionList.h"
#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "support/ScratchFiles.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::readBytes;
using corvane::test::scratchPath;
using corvane::test::writeBytes;

namespace {

QStringList addresses()
{
    QStringList result;
    for (const Suppression& entry : SuppressionList::all())
        result << entry.address;
    return result;
}

} // namespace

TEST(SuppressionList, AddressesCompareWithoutRegardToCaseAndAreKeptOnce)
{
    EXPECT_EQ(SuppressionList::add({"Ann@Example.com", " bob@example.com "},
                                   SuppressionReason::Unsubscribed),
              2);
    EXPECT_TRUE(SuppressionList::contains("ann@example.COM"));
    EXPECT_TRUE(SuppressionList::contains("BOB@example.com"));
    EXPECT_FALSE(SuppressionList::contains("carl@example.com"));

    // The second entry for the same address adds nothing and keeps the first reason.
    EXPECT_FALSE(SuppressionList::add(
        Suppression{"ANN@example.com", SuppressionReason::Complaint, {}, {}, {}, {}}));
    const QList<Suppression> all = SuppressionList::all();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].address, "Ann@Example.com");
    EXPECT_EQ(all[0].reason, SuppressionReason::Unsubscribed);
    EXPECT_TRUE(all[0].date.isValid());
    EXPECT_EQ(all[1].address, "bob@example.com");

    EXPECT_EQ(SuppressionList::remove({"ann@EXAMPLE.com", "nobody@example.com"}), 1);
    EXPECT_EQ(addresses(), QStringList({"bob@example.com"}));
}

TEST(SuppressionList, InvalidAddressAddsNothing)
{
    for (const char* bad : {"", "   ", "not-an-address", "a b@example.com"}) {
        EXPECT_THROW(SuppressionList::add({"ok@example.com", bad}, SuppressionReason::Manual),
                     Error)
            << bad;
    }
    EXPECT_EQ(SuppressionList::count(), 0);
}

TEST(SuppressionList, ReturnDetailsAreKept)
{
    const QDateTime when = QDateTime::fromString("2026-11-03T10:20:30", Qt::ISODate);
    ASSERT_TRUE(
        SuppressionList::add(Suppression{"gone@example.com", SuppressionReason::HardBounce, when,
                                         "550 5.1.1 no such user", "Club", "<abc@corvane>"}));
    const Suppression entry = SuppressionList::all().value(0);
    EXPECT_EQ(entry.reason, SuppressionReason::HardBounce);
    EXPECT_EQ(entry.date, when);
    EXPECT_EQ(entry.note, "550 5.1.1 no such user");
    EXPECT_EQ(entry.group, "Club");
    EXPECT_EQ(entry.messageId, "<abc@corvane>");
}

TEST(SuppressionList, ReasonWordsReadBack)
{
    for (SuppressionReason reason : {SuppressionReason::Unsubscribed, SuppressionReason::HardBounce,
                                     SuppressionReason::Complaint, SuppressionReason::Manual}) {
        EXPECT_EQ(SuppressionList::reasonOf(SuppressionList::reasonWord(reason)), reason);
        EXPECT_EQ(SuppressionList::reasonOf(SuppressionList::reasonCaption(reason)), reason);
    }
    EXPECT_FALSE(SuppressionList::reasonOf("spam").has_value());
}

TEST(SuppressionList, ImportFindsAddressesAsTheTextImportDoes)
{
    const QString path = scratchPath("returns.txt");
    writeBytes(path, "Ann <ann@example.com>, bob@example.com\r\nno address here\n"
                     "\"Carl\" carl@example.org\nANN@example.com\n");
    EXPECT_EQ(SuppressionList::importFile(path), 3);
    EXPECT_EQ(addresses(), QStringList({"ann@example.com", "bob@example.com", "carl@example.org"}));
    EXPECT_THROW(SuppressionList::importFile(scratchPath("missing.txt")), Error);
}

TEST(SuppressionList, ExportReadsBackThroughImport)
{
    SuppressionList::add({"ann@example.com", "bob@example.com"}, SuppressionReason::Complaint);
    const QString path = scratchPath("out.txt");
    EXPECT_EQ(SuppressionList::exportFile(path), 2);
    EXPECT_TRUE(readBytes(path).startsWith("ann@example.com\tcomplaint\t"));
    SuppressionList::remove({"ann@example.com", "bob@example.com"});
    EXPECT_EQ(SuppressionList::importFile(path), 2);
    EXPECT_EQ(addresses(), QStringList({"ann@example.com", "bob@example.com"}));
}

TEST(SuppressionList, ChangesAreAnnouncedOnlyWhenSomethingChanged)
{
    int announced = 0;
    QObject receiver;
    QObject::connect(&ChangeNotifier::instance(), &ChangeNotifier::suppressionsChanged, &receiver,
                     [&] { ++announced; });
    SuppressionList::add({"ann@example.com"}, SuppressionReason::Manual);
    SuppressionList::add({"ANN@example.com"}, SuppressionReason::Manual);
    SuppressionList::remove({"nobody@example.com"});
    SuppressionList::remove({"ann@example.com"});
    EXPECT_EQ(announced, 2);
}
