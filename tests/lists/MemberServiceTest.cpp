/*
 * Exercises the member operations on a list: the Enter key rule for address entry, adding, editing
 * and deleting members, purging rows without an address, and searching and sorting. Most calls
 * work on member ids, which memberIds returns in the requested order and member, setField and
 * deleteMember take. Expected results are therefore written as address lists, and addressesIn
 * turns ids into addresses for the comparison. Adding or editing must fail once the list is gone.
 */
#include "ListFixture.h"

#include "core/Error.h"
#include "lists/MemberColumns.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;
using Outcome = MemberService::EnterOutcome;
using Order = MemberService::Order;

namespace {

// Reads each member by its id and keeps the order of the ids, so a comparison checks the sort
// order as well as the matches.
QStringList addressesIn(const std::vector<long long>& ids)
{
    QStringList result;
    for (long long id : ids)
        result << MemberService::member(id).value(MemberColumns::EmailAdd).toString();
    return result;
}

} // namespace

// These tests run once on each database engine.
class MemberServiceOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(MemberServiceOnEngines);

TEST_P(MemberServiceOnEngines, EnterKeyRule)
{
    struct Case
    {
        const char* current;
        const char* last;
        Outcome expected;
    };
    // The current address is judged before the last one: with both empty the answer is
    // InvalidCurrent. An address such as x@y, without a dot in its domain, is invalid, and two
    // equal addresses still allow the next entry.
    const Case cases[] = {
        {"no-at-sign", "a@b.com", Outcome::InvalidCurrent},
        {"", "", Outcome::InvalidCurrent},
        {"a@b.com", "", Outcome::InvalidLast},
        {"a@b.com", "x@y", Outcome::InvalidLast},
        {"a@b.com", "c@d.org", Outcome::StartNext},
        {"a@b.com", "a@b.com", Outcome::StartNext},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MemberService::enterKeyRule(c.current, c.last), c.expected)
            << c.current << " / " << c.last;
    }
}

TEST_P(MemberServiceOnEngines, AddEditDeleteMember)
{
    TestData::list(QStringLiteral("L"));
    const long long id = MemberService::addMember(QStringLiteral("L"), {"a@b.com", "Ann"});
    QVariantList values = MemberService::member(id);
    // The fourteen values are the list name, the address, the first and last name, and the ten
    // data fields, at indexes 0 to 13.
    ASSERT_EQ(values.size(), 14);
    EXPECT_EQ(values[0].toString(), "L");
    EXPECT_EQ(values[2].toString(), "Ann");
    // A field that was not given is stored as NULL, not as an empty text.
    EXPECT_TRUE(values[3].isNull());
    MemberService::setField(id, MemberColumns::LastName, QStringLiteral("O'Hara"));
    // The data fields lie side by side, so Data1 + 9 is the tenth one, read back below as
    // values[13].
    MemberService::setField(id, MemberColumns::Data1 + 9, QStringLiteral("tenth"));
    // Setting an empty text clears the field to NULL, as the check of values[2] shows.
    MemberService::setField(id, MemberColumns::FirstName, QString());
    values = MemberService::member(id);
    EXPECT_EQ(values[3].toString(), "O'Hara");
    EXPECT_EQ(values[13].toString(), "tenth");
    EXPECT_TRUE(values[2].isNull());
    EXPECT_TRUE(MemberService::deleteMember(id));
    // Deleting an id that is already gone is no error. It returns false, and reading that id gives
    // an empty list.
    EXPECT_FALSE(MemberService::deleteMember(id));
    EXPECT_TRUE(MemberService::member(id).isEmpty());
}

TEST_P(MemberServiceOnEngines, NoMemberJoinsOrChangesInAListThatIsGone)
{
    TestData::list(QStringLiteral("Kept"));
    TestData::list(QStringLiteral("Gone"), {{"a@b.com"}});
    // The id is taken while the list still exists, so the later setField call works with an id
    // whose member went with the list.
    const long long id = MemberService::memberIds(QStringLiteral("Gone")).front();
    ListCatalog::remove(QStringLiteral("Gone"));
    // A removed list and one that never existed must give the same error.
    for (const QString& list : {QStringLiteral("Gone"), QStringLiteral("Never")}) {
        try {
            MemberService::addMember(list, {"x@y.com"});
            ADD_FAILURE() << "a member joined " << list.toStdString();
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), ListError::NoSuchList);
            EXPECT_EQ(error.description(),
                      QStringLiteral("The list '%1' does not exist.").arg(list));
        }
    }
    EXPECT_THROW(MemberService::setField(id, MemberColumns::FirstName, QStringLiteral("Ann")),
                 Error);
    EXPECT_EQ(rowsOf("SELECT count(*) FROM Emails"), QStringList{"0"});
    // The list is found in any letter case, but the member is stored under the catalogue's
    // spelling, Kept.
    EXPECT_GT(MemberService::addMember(QStringLiteral("kept"), {"x@y.com"}), 0);
    EXPECT_EQ(rowsOf("SELECT List_ID FROM Emails"), QStringList{"Kept"});
}

TEST_P(MemberServiceOnEngines, PurgeRemovesAddressLessRowsOfEveryList)
{
    TestData::listOf(QStringLiteral("A"), {"a@b.com", "", " "});
    TestData::listOf(QStringLiteral("B"), {"", "b@b.com"});
    // NULL addresses in B become empty texts, so the purge has to recognise that form too and not
    // only NULL.
    Connections_DB::gConnection().exec("UPDATE Emails SET EmailAdd='' WHERE EmailAdd IS NULL "
                                       "AND List_ID='B'");
    // One row goes from each list. The address made of a single space in A is not empty and stays.
    EXPECT_EQ(MemberService::purgeEmptyAddresses(), 2);
    EXPECT_EQ(addressesOf(QStringLiteral("A")), (QStringList{"a@b.com", " "}));
    EXPECT_EQ(addressesOf(QStringLiteral("B")), QStringList{"b@b.com"});
}

TEST_P(MemberServiceOnEngines, SearchTreatsQuotesAndWildcardsAsPlainText)
{
    // Several addresses come in near pairs, such as a_b and axb or 100% and 1000. If "_" or "%"
    // acted as a wildcard, the second of the pair would turn up as well.
    TestData::listOf(QStringLiteral("L"),
                     {"o'neil@x.com", "oneil@x.com", "a_b@x.com", "axb@x.com", "100%@x.com",
                      "1000@x.com", "back\\slash@x.com", "ANN@x.com", "ann@y.com", "bob@x.com"});
    // This address would match the search for "ann", but it belongs to another list and must not
    // appear.
    TestData::listOf(QStringLiteral("Other"), {"ann@z.com"});
    struct Case
    {
        const char* search;
        QStringList expected;
    };
    const Case cases[] = {
        {"o'", {"o'neil@x.com"}},
        {"'", {"o'neil@x.com"}},
        {"a_", {"a_b@x.com"}},
        {"100%", {"100%@x.com"}},
        {"%", {"100%@x.com"}},
        {"neil", {"o'neil@x.com", "oneil@x.com"}},
        {"@Y.", {"ann@y.com"}},
        {"back\\", {"back\\slash@x.com"}},
        {"ann", {"ANN@x.com", "ann@y.com"}},
        {"  bob ", {"bob@x.com"}},
        {"\"; DROP TABLE Emails; --", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addressesIn(MemberService::memberIds(QStringLiteral("L"), c.search)), c.expected)
            << c.search;
    }
    // A search text of spaces only means no filter, so all ten members of L come back.
    EXPECT_EQ(MemberService::memberIds(QStringLiteral("L"), QStringLiteral("   ")).size(), 10u);
}

TEST_P(MemberServiceOnEngines, SearchFindsByAnyPartOfTheAddressOrTheNames)
{
    TestData::listOf(QStringLiteral("L"), {"zed@x.com", "ann@x.com", "bob@x.com"});
    const std::vector<long long> ids = MemberService::memberIds(QStringLiteral("L"));
    MemberService::setField(ids[1], MemberColumns::FirstName, QStringLiteral("Annabel"));
    MemberService::setField(ids[1], MemberColumns::LastName, QStringLiteral("Lee"));
    MemberService::setField(ids[2], MemberColumns::FirstName, QStringLiteral("Robert"));
    MemberService::setField(ids[2], MemberColumns::LastName, QStringLiteral("Stone-Leeds"));
    struct Case
    {
        const char* search;
        QStringList expected;
    };
    // The first member has no names at all, and the search for "x.c" shows that this does not keep
    // its address from matching.
    const Case cases[] = {
        {"BEL", {"ann@x.com"}},              // inside the first name
        {"lee", {"ann@x.com", "bob@x.com"}}, // a last name and part of another
        {"obe", {"bob@x.com"}},
        {"x.c", {"zed@x.com", "ann@x.com", "bob@x.com"}}, // inside every address
        {"nobody", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(addressesIn(MemberService::memberIds(QStringLiteral("L"), c.search)), c.expected)
            << c.search;
    }
}

TEST_P(MemberServiceOnEngines, OrdersByTableByNameAndByDomain)
{
    // The addresses are added in an order that is sorted neither by address nor by domain, so each
    // of the three orders gives a different result.
    TestData::listOf(QStringLiteral("L"),
                     {"zed@a.com", "amy@c.com", "Bob@b.com", "nodomain", "al@b.com"});
    EXPECT_EQ(addressesIn(MemberService::memberIds(QStringLiteral("L"))),
              (QStringList{"zed@a.com", "amy@c.com", "Bob@b.com", "nodomain", "al@b.com"}));
    EXPECT_EQ(addressesIn(MemberService::memberIds(QStringLiteral("L"), {}, Order::Name)),
              (QStringList{"al@b.com", "amy@c.com", "Bob@b.com", "nodomain", "zed@a.com"}));
    // By the text from the "@" on ("@a.com" < "@b.com" < "@c.com" < "nodomain"); equal keys in
    // the order added.
    EXPECT_EQ(addressesIn(MemberService::memberIds(QStringLiteral("L"), {}, Order::Domain)),
              (QStringList{"zed@a.com", "Bob@b.com", "al@b.com", "amy@c.com", "nodomain"}));
}
