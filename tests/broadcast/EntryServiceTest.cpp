/*
 * Exercises EntryService, which keeps the lists and messages of a broadcast group, against real
 * database tables. Rows are added through the service and read back with load and find, while some
 * checks count or change table rows with plain SQL. A list must be in a group before a message can
 * be added for it, so the tests add list rows first. The larger fixture prepares lists, an account
 * and a group, whereas the menu and readiness tests use fixtures without that data.
 */
#include "BroadcastFixtures.h"
#include "support/DatabaseEngines.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::BroadcastFixtures;
namespace TestData = corvane::test::TestData;
using corvane::test::TestHome;
using Add = EntryService::AddOutcome;

namespace {

class EntryServiceTest : public corvane::test::EngineTest
{
protected:
    // The override hides the base version, so the base SetUp has to be called by hand, and it
    // comes first because the lines after it already store data. A failed ASSERT here keeps the
    // test body from running on half-prepared data.
    void SetUp() override
    {
        EngineTest::SetUp();
        // Zeta is made before Alpha so that creation order and name order differ. Its size, 2, is
        // the number the removal test expects from memberCount at its end.
        TestData::numberedList("Zeta", 2);
        TestData::numberedList("Alpha", 12);
        TestData::numberedList("Empty", 0);
        ASSERT_EQ(AccountService::create(TestData::account("acc")),
                  AccountService::SaveOutcome::Saved);
        ASSERT_EQ(GroupService::create("G", ""), GroupService::CreateOutcome::Created);
    }
};

} // namespace

// These tests run once on each database engine.
class EntryMenusOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(EntryMenusOnEngines);
class EntryChecksOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(EntryChecksOnEngines);
CORVANE_ON_BOTH_ENGINES(EntryServiceTest);

TEST_P(EntryServiceTest, ListsAreAddedOnceAndUnknownOnesRefused)
{
    EXPECT_EQ(EntryService::addList("G", "Zeta"), Add::Added);
    // List names match without regard to case, so "zeta" is refused as the row added just before.
    EXPECT_EQ(EntryService::addList("G", "zeta"), Add::Duplicate);
    EXPECT_EQ(EntryService::addList("G", "Empty"), Add::Added); // an empty list is allowed
    EXPECT_EQ(EntryService::addList("G", "Nowhere"), Add::NoSuchList);
    EXPECT_EQ(EntryService::addList("H", "Zeta"), Add::NoSuchGroup);
    // Only Zeta and Empty left a row; the three refused calls stored nothing.
    EXPECT_EQ(EntryService::load("G").size(), 2);
}

TEST_P(EntryServiceTest, EntriesLoadInTheManagersOrder)
{
    ASSERT_EQ(EntryService::addList("G", "Zeta"), Add::Added);
    ASSERT_EQ(EntryService::addList("G", "Alpha"), Add::Added);
    // Added in reverse name order, so that a load in insertion order would fail the comparison.
    for (const QString file : {"b.html", "a.txt"}) {
        ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "Zeta", file, "acc")), Add::Added);
    }
    ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "Alpha", "c.txt", "acc")), Add::Added);
    QStringList order;
    for (const BroadcastEntry& e : EntryService::load("G"))
        order << e.list + "/" + e.message;
    // Rows sort by list, then by message. A list row has an empty message and therefore comes
    // before the messages of its own list, which gives "Alpha/" and then "Alpha/c.txt".
    EXPECT_EQ(order, (QStringList{"Alpha/", "Alpha/c.txt", "Zeta/", "Zeta/a.txt", "Zeta/b.html"}));
}

TEST_P(EntryServiceTest, MessageRowsKeepEveryFieldAndRefuseDuplicates)
{
    ASSERT_EQ(EntryService::addList("G", "Zeta"), Add::Added);
    BroadcastEntry e = TestData::entry("G", "Zeta", "news.html", "acc");
    // The quotes would break SQL text built without escaping, the umlaut tests the encoding, and
    // the 10,000 extra characters would show a column that cuts long text.
    e.originator = "Jörg 'the sender' " + QString(10000, QChar(u'x'));
    e.to = "<<FirstName>> <<LastName>>";
    e.subject = "Grüße – 日本";
    // The inner call starts from an empty text and its result feeds the outer one. Each path is
    // closed with CR LF, so "/tmp/a b.pdf" stays one path despite its space, and attachments()
    // gives back two items without an empty third.
    e.attachment = EntryService::appendAttachment(
        EntryService::appendAttachment("", "/tmp/a b.pdf"), "/tmp/c.jpg");
    ASSERT_EQ(EntryService::addMessage(e), Add::Added);

    BroadcastEntry read;
    ASSERT_TRUE(EntryService::find({"G", "Zeta", "news.html"}, read));
    EXPECT_EQ(read.originator, e.originator);
    EXPECT_EQ(read.to, e.to);
    EXPECT_EQ(read.subject, e.subject);
    EXPECT_EQ(read.attachment, "/tmp/a b.pdf\r\n/tmp/c.jpg\r\n");
    EXPECT_EQ(read.attachments(), (QStringList{"/tmp/a b.pdf", "/tmp/c.jpg"}));
    EXPECT_EQ(read.filename, e.filename);
    EXPECT_EQ(read.deliveryAccount, "acc");
    // A newly added message has no send date and no sent total; the menu test treats an empty
    // total as never sent.
    EXPECT_TRUE(read.date.isEmpty());
    EXPECT_TRUE(read.totalSent.isEmpty());

    // The same file name from another folder is the same message for that list.
    BroadcastEntry again = e;
    again.filename = "/elsewhere/news.html";
    // The folder is left out of the comparison, and the next check shows that case is too. The row
    // count stays at 2: the list row and the one message.
    EXPECT_EQ(EntryService::addMessage(again), Add::Duplicate);
    EXPECT_TRUE(EntryService::messageExists("G", "Zeta", "NEWS.html"));
    EXPECT_EQ(EntryService::load("G").size(), 2);
}

TEST_P(EntryServiceTest, MessageAdditionChecks)
{
    ASSERT_EQ(EntryService::addList("G", "Zeta"), Add::Added);
    struct Case
    {
        QString from, to;
        // How many paths are appended to the entry before it is added.
        int attachments;
        QString list, account;
        Add outcome;
    };
    // Three attachments are accepted and a fourth is refused. Alpha exists as a list but was not
    // added to G, so it gives ListNotInGroup and not an unknown list.
    const Case cases[] = {
        {"Only From", "", 0, "Zeta", "acc", Add::Added},
        {"", "Only To", 0, "Zeta", "acc", Add::Added},
        {"", "", 0, "Zeta", "acc", Add::Added}, // the header window asks for one itself
        {"F", "T", 3, "Zeta", "acc", Add::Added},
        {"F", "T", 4, "Zeta", "acc", Add::TooManyAttachments},
        {"F", "T", 0, "Alpha", "acc", Add::ListNotInGroup},
        {"F", "T", 0, "Zeta", "missing", Add::NoSuchAccount},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i);
        // The trace above takes the index before i++ raises it here, so a failure in case 3 names
        // 3 and concerns m3.txt. A new file name per case keeps Duplicate from hiding the outcome
        // under test.
        BroadcastEntry e = TestData::entry("G", c.list, QString("m%1.txt").arg(i++), c.account);
        e.originator = c.from;
        e.to = c.to;
        for (int a = 0; a < c.attachments; ++a)
            e.attachment = EntryService::appendAttachment(e.attachment, QString("/f%1").arg(a));
        EXPECT_EQ(EntryService::addMessage(e), c.outcome);
    }
    // One list row plus the four cases that expect Added.
    EXPECT_EQ(EntryService::load("G").size(), 5);
    // The argument is the number already attached: with 2 a third still fits, with 3 nothing more
    // does.
    EXPECT_TRUE(EntryService::canAttachMore(2));
    EXPECT_FALSE(EntryService::canAttachMore(3));
}

TEST_P(EntryServiceTest, HeaderUpdateRewritesOnlyTheHeader)
{
    ASSERT_EQ(EntryService::addList("G", "Zeta"), Add::Added);
    ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "Zeta", "m.txt", "acc")), Add::Added);
    // Puts a sent total into the row directly, so that the checks below can tell whether the
    // header update left it alone.
    BroadcastFixtures::db().exec("UPDATE mainBroadGroup SET TotalSent='1', [Date]='Jan 1 2024 "
                                 "10:00:00' WHERE Message='m.txt'");
    // The values are given in the order from, to, subject, attachments, file. The empty second
    // value must clear To and not mean "keep the old one". The row is still found under m.txt
    // afterwards, although its file now lies in another folder.
    ASSERT_TRUE(EntryService::updateHeader({"G", "Zeta", "m.txt"},
                                           {"New from", "", "S", "/x\r\n", "/new/m.txt"}));
    BroadcastEntry e;
    ASSERT_TRUE(EntryService::find({"G", "Zeta", "m.txt"}, e));
    EXPECT_EQ(e.originator, "New from");
    EXPECT_EQ(e.to, "");
    EXPECT_EQ(e.filename, "/new/m.txt");
    EXPECT_EQ(e.totalSent, "1");
    EXPECT_EQ(e.deliveryAccount, "acc");
    // No row has this key, so the update reports false.
    EXPECT_FALSE(EntryService::updateHeader({"G", "Zeta", "other.txt"}, {}));
}

TEST_P(EntryServiceTest, RemovingListAndMessageTakesTheirSendRecords)
{
    ASSERT_EQ(GroupService::create("Other", ""), GroupService::CreateOutcome::Created);
    // Both groups get the same four rows and two send records. Other is the control: a delete that
    // forgot to filter by group would lower its counts.
    for (const QString group : {"G", "Other"}) {
        ASSERT_EQ(EntryService::addList(group, "Zeta"), Add::Added);
        ASSERT_EQ(EntryService::addList(group, "Alpha"), Add::Added);
        for (const QString file : {"a.txt", "b.txt"}) {
            ASSERT_EQ(EntryService::addMessage(TestData::entry(group, "Zeta", file, "acc")),
                      Add::Added);
            BroadcastFixtures::addSendRecord(group, "Zeta", file, "m1@example.com");
        }
    }
    // Takes one of the four rows of G and one of its two send records.
    EntryService::removeMessage({"G", "Zeta", "a.txt"});
    EXPECT_EQ(EntryService::load("G").size(), 3); // list rows and b.txt stay
    EXPECT_EQ(BroadcastFixtures::count("SELECT count(*) FROM sendlist WHERE broadgroup='G'"), 1);

    // Takes the list row together with b.txt and its send record, leaving only the Alpha row.
    EntryService::removeList("G", "Zeta");
    const QList<BroadcastEntry> left = EntryService::load("G");
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].list, "Alpha");
    EXPECT_EQ(BroadcastFixtures::count("SELECT count(*) FROM sendlist WHERE broadgroup='G'"), 0);
    EXPECT_EQ(EntryService::load("Other").size(), 4);
    EXPECT_EQ(BroadcastFixtures::count("SELECT count(*) FROM sendlist WHERE broadgroup='Other'"),
              2);
    // Removing a list from a group drops the entry, not the list: Zeta still has its two members.
    EXPECT_EQ(EntryService::memberCount("Zeta"), 2);
}

TEST_P(EntryMenusOnEngines, MessageMenuEnabling)
{
    using EntryService::MessageMenuState;
    const MessageMenuState none;
    // The sending and restarting states differ only in the last two flags, which swap places.
    const MessageMenuState send{true, true, true, false, true};
    const MessageMenuState restart{true, true, true, true, false};
    struct Case
    {
        int row;
        QString message, totalSent, listCount;
        MessageMenuState expected;
    };
    // A plain text order would not meet these rows: "5" sorts after "12", yet 5 of 12 must offer a
    // restart. A total above the count, 146 of 145, counts as finished, while "012" does not match
    // "12".
    const Case cases[] = {
        {1, "m.txt", "", "12", send},     // never sent
        {1, "m.txt", "5", "12", restart}, // sent part way
        {1, "m.txt", "12", "12", send},   // sent to the end
        {1, "m.txt", "146", "145", send}, // sent to the end, then a member deleted
        {1, "m.txt", "0", "0", send},     {1, "m.txt", "012", "12", restart}, // compared as text
        {1, "", "", "12", none},                                              // a list row
        {0, "Messages", "", "12", none},                                      // the heading row
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        EXPECT_EQ(EntryService::messageMenu(c.row, c.message, c.totalSent, c.listCount),
                  c.expected);
    }
}

TEST_P(EntryChecksOnEngines, ReadinessAndAccount)
{
    using EntryService::Readiness;
    const QString file = BroadcastFixtures::messageFile("here.txt");
    EXPECT_EQ(EntryService::checkReady("", "G"), Readiness::NoMessage);
    EXPECT_EQ(EntryService::checkReady(file + ".gone", "G"), Readiness::MissingFile);
    // The folder exists, but a path that is not a file is reported as missing too.
    EXPECT_EQ(EntryService::checkReady(TestHome::scratchFolder(), "G"), Readiness::MissingFile);
    EXPECT_EQ(EntryService::checkReady(file, ""), Readiness::NoGroup);
    // This test creates no group G, so Ready says that a group name was given, not that the group
    // exists.
    EXPECT_EQ(EntryService::checkReady(file, "G"), Readiness::Ready);
    EXPECT_EQ(EntryService::readinessMessage(Readiness::MissingFile),
              "Broadcast manager could not find the message, please make sure that the "
              "message exists.");
    EXPECT_FALSE(EntryService::checkAccount("nobody"));
    // The apostrophe must survive the way into the query, and the lookup below also differs in
    // case.
    ASSERT_EQ(AccountService::create(TestData::account("O'Neil")),
              AccountService::SaveOutcome::Saved);
    EXPECT_TRUE(EntryService::checkAccount("o'neil"));
}
