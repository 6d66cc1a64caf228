// Text import: every address of every line, merged after the list's members.
#include "TransferFixture.h"

#include "support/DatabaseEngines.h"
#include "transfer/ImportService.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// One line of a file, written without its line ending, and the addresses it must give in order. An
// empty expected list means that nothing is added.
struct AddressCase
{
    const char* line;
    QStringList expected;
};

class TextImportAddresses : public ::testing::TestWithParam<AddressCase>
{
};

// These tests run once on each database engine.
class TextImportOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(TextImportOnEngines);

TEST_P(TextImportAddresses, TakesEveryAddressOfTheLine)
{
    TestData::list("friends");
    const QString path = TransferFixture::writeFile("in.txt", QByteArray(GetParam().line) + "\r\n");
    ImportService::importText("friends", path);
    EXPECT_EQ(TransferFixture::addresses("friends"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextImportAddresses,
    ::testing::Values(
        AddressCase{"ann@example.com", {"ann@example.com"}},
        AddressCase{"Ann Lee <ann@example.com>", {"ann@example.com"}},
        AddressCase{"ann@example.com, bob@example.org", {"ann@example.com", "bob@example.org"}},
        AddressCase{"write to: x@y.z, or me@", {"x@y.z"}},
        AddressCase{"@home and ann@example.com plus trailing@", {"ann@example.com"}},
        AddressCase{"no address here", {}}, AddressCase{"bad@nodot then good@a.b", {"good@a.b"}},
        AddressCase{"Lee Ann <ann@example.com>, Bob <bob@x.org>,",
                    {"ann@example.com", "bob@x.org"}},
        // Sentence punctuation after an address is not part of it.
        AddressCase{"Write to hal@example.net.", {"hal@example.net"}},
        AddressCase{"Ask hal@example.net! Or sue@example.org?",
                    {"hal@example.net", "sue@example.org"}},
        AddressCase{"First ann@x.org; then bob@y.org: and so on...", {"ann@x.org", "bob@y.org"}},
        AddressCase{"Mail me at hal@example.net...", {"hal@example.net"}}));

TEST_P(TextImportOnEngines, KeepsExistingMembersFirstAndAddsTheNewAfterThem)
{
    // Zed stands before Amy on purpose: a merge that sorted the members by address would fail the
    // order check below.
    TestData::list("friends", {{"zed@example.com", "Zed"}, {"amy@example.com", "Amy"}});
    // A second list with its own member shows that the merge touches only the list it was asked
    // for.
    TestData::list("other", {{"o@example.com"}});
    const QString path =
        TransferFixture::writeFile("in.txt", "new1@example.com\r\nnew2@example.com\r\n");

    const ImportResult result = ImportService::importText("friends", path);

    EXPECT_EQ(result.gained(), 2);
    EXPECT_EQ(result.membersBefore, 2);
    EXPECT_EQ(TransferFixture::addresses("friends"),
              QStringList(
                  {"zed@example.com", "amy@example.com", "new1@example.com", "new2@example.com"}));
    // Column 1 is the first name, so the old row must keep its other fields too, not just its
    // address.
    EXPECT_EQ(TransferFixture::members("friends")[0][1], "Zed");
    EXPECT_EQ(TransferFixture::addresses("other"), QStringList({"o@example.com"}));
    // The staging table is empty again after the merge.
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM ImportTemp").toInt(), 0);
}

TEST_P(TextImportOnEngines, ReadsLinesEndedByCrCrLfAndLf)
{
    TestData::list("friends");
    // One file mixes all three endings, and the last line has none. CR LF must count as a single
    // break; taken as two it would add an empty line and linesRead would be 5, not 4.
    const QString path =
        TransferFixture::writeFile("in.txt", "a@x.org\rb@x.org\r\nc@x.org\nd@x.org");
    const ImportResult result = ImportService::importText("friends", path);
    EXPECT_EQ(result.linesRead, 4);
    EXPECT_EQ(TransferFixture::addresses("friends"),
              QStringList({"a@x.org", "b@x.org", "c@x.org", "d@x.org"}));
}

TEST_P(TextImportOnEngines, EmptyFileImportsNothingAndSucceeds)
{
    TestData::list("friends", {{"keep@example.com"}});
    const QString path = TransferFixture::writeFile("empty.txt", "");
    const ImportResult result = ImportService::importText("friends", path);
    EXPECT_EQ(result.gained(), 0);
    // An empty file is a normal end, not a stop: stopped is for a step callback that returned
    // false.
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(TransferFixture::addresses("friends"), QStringList({"keep@example.com"}));
}

TEST_P(TextImportOnEngines, StopKeepsTheLinesReadSoFar)
{
    TestData::list("friends", {{"keep@example.com"}});
    QByteArray text;
    for (int i = 1; i <= 10; ++i)
        text += QStringLiteral("m%1@example.com\r\n").arg(i).toUtf8();
    const QString path = TransferFixture::writeFile("in.txt", text);
    int reports = 0;
    Progress progress;
    // Returns true for the first two reports and false for the third, which asks the import to
    // stop.
    progress.step = [&](long long, const QString&) { return ++reports < 3; };

    const ImportResult result = ImportService::importText("friends", path, progress);

    EXPECT_TRUE(result.stopped);
    // The line is read before it is reported, so the third line still counts and m3 is merged with
    // the others.
    EXPECT_EQ(result.linesRead, 3);
    EXPECT_EQ(
        TransferFixture::addresses("friends"),
        QStringList({"keep@example.com", "m1@example.com", "m2@example.com", "m3@example.com"}));
}

TEST_P(TextImportOnEngines, RefusesAListThatDoesNotExist)
{
    // The database is opened directly because this test creates no list.
    Connections_DB::OpenDatabase();
    const QString path = TransferFixture::writeFile("in.txt", "a@b.c\r\n");
    try {
        ImportService::importText("nobody", path);
        // Reached only if the import returns without throwing, which must fail the test.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), ListError::NoSuchList);
        EXPECT_EQ(error.description(), "The list 'nobody' does not exist.");
    }
    // Looks at the rows of every list, so a member stored under the unknown name would show up as
    // well.
    EXPECT_TRUE(TransferFixture::allMemberRows().isEmpty());
}

// The list is created as "Friends" and imported into as "friends". The lookup must accept the
// other case, and the new row must carry the catalog's spelling, not the caller's.
TEST_P(TextImportOnEngines, UsesTheListNameAsStored)
{
    TestData::list("Friends");
    const QString path = TransferFixture::writeFile("in.txt", "a@b.co\r\n");
    ImportService::importText("friends", path);
    // Reads List_ID straight from the table; the import added the only row, so the scalar is that
    // row's value.
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT List_ID FROM Emails").toString(),
              "Friends");
}

} // namespace
