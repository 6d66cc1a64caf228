// The services announce every committed change, and only changes.
#include "datastore/ChangeNotifier.h"
#include "BroadcastFixtures.h"
#include "lists/ListCatalog.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
namespace TestData = corvane::test::TestData;

namespace {

// What the notifier said while a piece of work ran: one word a signal, the group in brackets.
QStringList announcements(const std::function<void()>& work)
{
    // Declared before the receiver and so destroyed after it: no connection can outlive the list
    // that the lambdas write to.
    QStringList heard;
    ChangeNotifier& notifier = ChangeNotifier::instance();
    // Owns the connections. They end with this object, so the next call starts without listeners
    // left over on the shared notifier.
    QObject receiver;
    QObject::connect(&notifier, &ChangeNotifier::listsChanged, &receiver,
                     [&] { heard << "lists"; });
    QObject::connect(&notifier, &ChangeNotifier::groupsChanged, &receiver,
                     [&] { heard << "groups"; });
    QObject::connect(&notifier, &ChangeNotifier::accountsChanged, &receiver,
                     [&] { heard << "accounts"; });
    QObject::connect(&notifier, &ChangeNotifier::entriesChanged, &receiver,
                     [&](const QString& group) { heard << "entries(" + group + ")"; });
    // Signals sent in this thread run the lambdas at once, so the list is complete when the work
    // returns, without an event loop.
    work();
    return heard;
}

class ChangeNotifierTest : public testing::Test
{
protected:
    // Stores list, account and group first, because an entry is refused without them. Nothing of
    // this is heard in the tests, since they connect only afterwards.
    void SetUp() override
    {
        TestData::numberedList("L", 2);
        TestData::storedAccount("acc");
        TestData::group("G");
        ASSERT_EQ(EntryService::addList("G", "L"), EntryService::AddOutcome::Added);
        test::BroadcastFixtures::messageFile("m.txt");
        ASSERT_EQ(EntryService::addMessage(TestData::entry("G", "L", "m.txt", "acc")),
                  EntryService::AddOutcome::Added);
    }
};

} // namespace

TEST_F(ChangeNotifierTest, EachServiceChangeIsAnnouncedOnce)
{
    struct Case
    {
        const char* what;
        std::function<void()> work;
        QStringList expected;
    };
    const EntryKey key{"G", "L", "m.txt"};
    // The cases run in this order on the same data: H and New must exist before New is added to H,
    // and "b" before it is removed. Replacing "acc" by itself is still announced. Removing H names
    // its entries although its list is already gone, and removing L announces entries without
    // naming a group.
    const Case cases[] = {
        {"create list", [] { ListCatalog::create("New", ""); }, {"lists"}},
        {"create group", [] { GroupService::create("H", ""); }, {"groups"}},
        {"describe group", [] { GroupService::describe("G", "d"); }, {"groups"}},
        {"add list", [] { EntryService::addList("H", "New"); }, {"entries(H)"}},
        {"update header",
         [&] {
             EntryService::updateHeader(key, {"S", "<<FirstName>>", "Hi", "", ""});
         },
         {"entries(G)"}},
        {"replace account", [&] { EntryService::replaceAccount(key, "acc"); }, {"entries(G)"}},
        {"create account", [] { AccountService::create(TestData::account("b")); }, {"accounts"}},
        {"remove account", [] { AccountService::remove("b"); }, {"accounts"}},
        {"remove message", [&] { EntryService::removeMessage(key); }, {"entries(G)"}},
        {"remove entry list", [] { EntryService::removeList("H", "New"); }, {"entries(H)"}},
        {"remove group", [] { GroupService::remove("H"); }, {"groups", "entries(H)"}},
        {"remove list", [] { ListCatalog::remove("L"); }, {"lists", "entries()"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(announcements(c.work), c.expected) << c.what;
}

TEST_F(ChangeNotifierTest, RefusedChangesAreNotAnnounced)
{
    struct Case
    {
        const char* what;
        std::function<void()> work;
    };
    // "g" and "ACC" differ from the stored names only in case, so they are refused as duplicates.
    // Every case leaves the data alone, so their order does not matter.
    const Case cases[] = {
        {"duplicate group", [] { GroupService::create("g", ""); }},
        {"duplicate account", [] { AccountService::create(TestData::account("ACC")); }},
        {"list twice in a group", [] { EntryService::addList("G", "L"); }},
        {"header of a missing entry",
         [] {
             EntryService::updateHeader({"G", "L", "none.txt"}, {"S", "T", "", "", ""});
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(announcements(c.work).isEmpty()) << c.what;
}
