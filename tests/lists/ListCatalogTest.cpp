/*
 * Covers the life of a list in the catalogue: creating it under an acceptable and free name,
 * reading back its description, order and member count, and removing it with everything that
 * refers to it. Refused names and failed removals are checked through the error and also through
 * the stored rows, which must be as they were before the call. The tests build lists with
 * ListCatalog or TestData and use plain SQL where the catalogue has no call for the table
 * concerned.
 */
#include "ListFixture.h"

#include "core/Error.h"
#include "lists/MergeService.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

// These tests run once on each database engine.
class ListCatalogOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ListCatalogOnEngines);

TEST_P(ListCatalogOnEngines, CreateKeepsNameAndDescriptionAndWritesNoMember)
{
    // The name mixes a quote, both LIKE wildcards, a backslash and a letter outside ASCII, so it
    // comes back unchanged only if none of them is taken as SQL syntax or a pattern.
    ListCatalog::create(QStringLiteral("O'Brien's 100% _friends_ \\ Zürich"),
                        QStringLiteral("line one\nline two"));
    ASSERT_EQ(ListCatalog::names(), QStringList{"O'Brien's 100% _friends_ \\ Zürich"});
    EXPECT_EQ(ListCatalog::description(QStringLiteral("O'Brien's 100% _friends_ \\ Zürich")),
              "line one\nline two");
    EXPECT_EQ(countOf("SELECT count(*) FROM Emails"), 0);
}

TEST_P(ListCatalogOnEngines, NameTakenInAnyLetterCaseIsRefused)
{
    ListCatalog::create(QStringLiteral("Friends"), QString());
    // The last spelling differs in case and in outer spaces, so both must be ignored when names
    // are compared.
    for (const QString& name :
         {QStringLiteral("Friends"), QStringLiteral("friends"), QStringLiteral(" FRIENDS ")}) {
        try {
            ListCatalog::create(name, QStringLiteral("other"));
            FAIL() << name.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), ListError::NameTaken);
            EXPECT_EQ(error.description(),
                      "This list already exists, please enter a new list name.");
        }
    }
    // A refused create must neither add a second list nor change the spelling of the first.
    EXPECT_EQ(ListCatalog::names(), QStringList{"Friends"});
    EXPECT_TRUE(ListCatalog::exists(QStringLiteral("fRIENDS")));
}

TEST_P(ListCatalogOnEngines, EmptyNameIsRefused)
{
    EXPECT_THROW(ListCatalog::create(QStringLiteral("   "), QString()), Error);
    EXPECT_TRUE(ListCatalog::names().isEmpty());
}

TEST_P(ListCatalogOnEngines, NamesWithControlCharactersAreRefused)
{
    // This list serves as both sources of the merge below, so the new name is the only thing left
    // to refuse there.
    TestData::listOf(QStringLiteral("A"), {"a@x.com"});
    // The refusal goes beyond tab and line breaks: it also covers the bell, DEL, a control
    // character above ASCII (U+0085) and the Unicode line separator.
    const QString names[] = {QStringLiteral("tab\there"),
                             QStringLiteral("line\nfeed"),
                             QStringLiteral("carriage\rreturn"),
                             QStringLiteral("bell\a"),
                             QStringLiteral("del\x7F"),
                             QStringLiteral("c1\u0085next"),
                             QStringLiteral("line\u2028separator")};
    const QString refusal =
        QStringLiteral("A list name cannot hold control characters such as tab or line feed.");
    for (const QString& name : names) {
        try {
            ListCatalog::create(name, QString());
            ADD_FAILURE() << "created " << name.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), 5); // an invalid argument
            EXPECT_EQ(error.description(), refusal);
        }
        // A merge makes a list too.
        EXPECT_THROW(MergeService::merge(QStringLiteral("A"), QStringLiteral("A"), name,
                                         QStringLiteral("d")),
                     Error);
    }
    // Neither way of making a list may leave one behind after the refusal.
    EXPECT_EQ(ListCatalog::names(), QStringList{"A"});
}

TEST_P(ListCatalogOnEngines, ListsGiveCatalogueOrderAndMemberCounts)
{
    // The lists are made in the order b, a, c'q, and that order is expected back, not the
    // alphabetical one. The empty list must still appear, with a count of 0.
    TestData::listOf(QStringLiteral("b"), {"x@y.com", "z@y.com"});
    TestData::listOf(QStringLiteral("a"), {});
    TestData::listOf(QStringLiteral("c'q"), {"q@y.com"});
    const QList<ListSummary> lists = ListCatalog::lists();
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[0].name, "b");
    EXPECT_EQ(lists[0].members, 2);
    EXPECT_EQ(lists[1].name, "a");
    EXPECT_EQ(lists[1].members, 0);
    EXPECT_EQ(lists[2].name, "c'q");
    EXPECT_EQ(lists[2].members, 1);
    EXPECT_EQ(ListCatalog::memberCount(QStringLiteral("c'q")), 1);
}

TEST_P(ListCatalogOnEngines, DeleteRemovesExactlyTheListMembersEntriesAndSendRecords)
{
    TestData::listOf(QStringLiteral("Gone's"), {"a@x.com", "b@x.com"});
    TestData::listOf(QStringLiteral("Kept"), {"a@x.com"});
    auto& db = Connections_DB::gConnection();
    // Both lists get one group entry and one send record with otherwise equal values, so only the
    // list name can tell which rows the removal has to take.
    for (const QString& list : {QStringLiteral("Gone's"), QStringLiteral("Kept")}) {
        Statement entry = db.prepare(
            "INSERT INTO mainBroadGroup(BroadGroup,[List],Message) VALUES('G',?,'m.txt')");
        entry.bindText(1, list);
        entry.exec();
        Statement sent = db.prepare("INSERT INTO sendlist(broadgroup,list_id,message,emailadd,"
                                    "status) VALUES('G',?,'m.txt','a@x.com','1')");
        sent.bindText(1, list);
        sent.exec();
    }
    // The list is found in another letter case. The result is 1 although the list had two members,
    // so it is not a member count.
    EXPECT_EQ(ListCatalog::remove(QStringLiteral("gone's")), 1);
    EXPECT_EQ(ListCatalog::names(), QStringList{"Kept"});
    EXPECT_EQ(rowsOf("SELECT List_ID, EmailAdd FROM Emails"), QStringList{"Kept|a@x.com"});
    EXPECT_EQ(rowsOf("SELECT [List] FROM mainBroadGroup"), QStringList{"Kept"});
    EXPECT_EQ(rowsOf("SELECT list_id FROM sendlist"), QStringList{"Kept"});
}

TEST_P(ListCatalogOnEngines, FailedDeleteLeavesEverything)
{
    TestData::listOf(QStringLiteral("L"), {"a@x.com"});
    auto& db = Connections_DB::gConnection();
    // Deletes from sendlist now fail, which makes the removal break on one of the several tables
    // it has to clear.
    refuseWrites("sendlist", "DELETE", "no");
    // The removal needs a matching row here, as a delete that finds no row would have nothing to
    // be refused.
    db.exec("INSERT INTO sendlist(list_id) VALUES('L')");
    EXPECT_THROW(ListCatalog::remove(QStringLiteral("L")), Error);
    // The removal is all or nothing: the list and its member must both still be there after the
    // error.
    EXPECT_EQ(ListCatalog::names(), QStringList{"L"});
    EXPECT_EQ(addressesOf(QStringLiteral("L")), QStringList{"a@x.com"});
}
