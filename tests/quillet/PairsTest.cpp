/*
 * Checks an ordered list of key and value pairs that is read and written as bracketed text,
 * through strings, files and an SQLite table. A shared set of hard pairs is sent along each path
 * and compared entry by entry, so a change to the text form shows up in all of them. Further tests
 * fix the error numbers, the totals and what stays in place after a failed or empty load.
 */
#include "quillet/Pairs.h"
#include "quillet/Error.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using quillet::Pairs;

namespace {

// Keys and values that exercise the pair text: brackets, runs of them, CR LF, accents.
const std::vector<std::pair<std::string, std::string>> kAwkward = {
    {"plain", "value"},
    {"[bracket]", "a]b[c"},
    {"]]", "[[x]]"},
    {"multi", "line one\r\nline two\r\n[not a key]"},
    {"empty", ""},
    {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC 5"},
    {"key\r\nwith a break", "]\r\n["},
};

Pairs awkwardPairs()
{
    Pairs p;
    for (const auto& [k, v] : kAwkward)
        p.Add(k, v);
    return p;
}

void expectAwkward(const Pairs& p)
{
    // A failed count ends this helper before Keys()[i] could run past the end.
    ASSERT_EQ(p.Count(), static_cast<std::int64_t>(kAwkward.size()));
    for (std::size_t i = 0; i < kAwkward.size(); ++i) {
        EXPECT_EQ(p.Keys()[i], kAwkward[i].first);
        EXPECT_EQ(p.Item(kAwkward[i].first), kAwkward[i].second);
    }
}

// Runs f and gives the number of the quillet::Error it throws, or 0 when it throws nothing; other
// exceptions pass through.
int errorNumber(const std::function<void()>& f)
{
    try {
        f();
    } catch (const quillet::Error& e) {
        return e.number();
    }
    return 0;
}

} // namespace

TEST(Pairs, CountsLengthsAndKeepsOrder)
{
    Pairs p;
    p.Add("k", "abc");
    p.Add("kk");
    // Length counts the characters of keys and values together: 1 + 3 + 2 + 0.
    EXPECT_EQ(p.Length(), 6);
    EXPECT_EQ(p.Count(), 2);
    p.Remove("k");
    EXPECT_EQ(p.Length(), 2);
    EXPECT_EQ(p.Count(), 1);
    p.Add("z", "1");
    p.Add("a", "2");
    // "Z" finds the entry added as "z" and changes its value alone; the key's spelling and place
    // stay.
    p.SetItem("Z", "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"kk", "z", "a"}));
    EXPECT_EQ(p.Item(2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(p.Length(), 2 + 1 + 2 + 1 + 1);
    p.Clear();
    EXPECT_EQ(p.Count(), 0);
    EXPECT_EQ(p.Length(), 0);
}

TEST(Pairs, KeysIgnoreLetterCaseAndErrorsChangeNothing)
{
    Pairs p;
    p.Add("Key", "v");
    EXPECT_EQ(errorNumber([&] { p.Add("KEY", "w"); }), quillet::Error::DuplicateKey);
    EXPECT_EQ(errorNumber([&] { p.Remove("other"); }), quillet::Error::InvalidArgument);
    EXPECT_EQ(errorNumber([&] { p.Item("other"); }), quillet::Error::InvalidArgument);
    // A position past the end has its own error number; positions start at 1, and std::size_t
    // picks the overload that takes one.
    EXPECT_EQ(errorNumber([&] { p.Item(std::size_t{2}); }), quillet::Error::OutOfRange);
    EXPECT_EQ(errorNumber([&] { p.SetItem("other", "x"); }), quillet::Error::InvalidArgument);
    EXPECT_EQ(p.Item("kEy"), "v");
    EXPECT_EQ(p.Count(), 1);
    // Still 3 + 1: the refused calls changed neither the pairs nor the total.
    EXPECT_EQ(p.Length(), 4);
}

TEST(Pairs, SQLChunksRoundTrip)
{
    const Pairs p = awkwardPairs();
    const std::string text = p.SQLChunks();
    // The last value carries no line end here, unlike the text that PairEncode returns.
    EXPECT_NE(text.substr(text.size() - 2), "\r\n");
    Pairs back;
    back.Add("stale");
    back.SetSQLChunks(text);
    expectAwkward(back);
    back.SetSQLChunks("");
    EXPECT_EQ(back.Count(), 0);
    EXPECT_EQ(Pairs().SQLChunks(), "");
}

TEST(Pairs, FileRoundTripDropsOnlyEmptyLines)
{
    TempDir dir;
    Pairs p;
    p.Add("[k]", "a]\r\n[b");
    p.Add("gap", "one\r\n\r\ntwo");
    p.FileSave(dir.file("p.txt"));
    Pairs back;
    ASSERT_TRUE(back.FileLoad(dir.file("p.txt")));
    EXPECT_EQ(back.Item("[k]"), "a]\r\n[b");
    // Loading leaves out empty lines, so the doubled line break inside the value shrinks to one.
    EXPECT_EQ(back.Item("gap"), "one\r\ntwo");
    EXPECT_THROW(back.FileLoad(dir.file("missing.txt")), quillet::Error);
}

TEST(Pairs, FileRoundTripOfAwkwardPairs)
{
    TempDir dir;
    awkwardPairs().FileSave(dir.file("awkward.txt"));
    Pairs back;
    ASSERT_TRUE(back.FileLoad(dir.file("awkward.txt")));
    expectAwkward(back);
}

TEST(Pairs, FileSaveWithoutPairsLeavesTheFileAlone)
{
    TempDir dir;
    writeBytes(dir.file("keep.txt"), "untouched");
    Pairs().FileSave(dir.file("keep.txt"));
    EXPECT_EQ(readBytes(dir.file("keep.txt")), "untouched");
}

TEST(Pairs, FileLoadStopsAtARepeatedKey)
{
    TempDir dir;
    // [A] repeats [a] when case is ignored; the pairs read before it stay.
    writeBytes(dir.file("dup.txt"), "[a]\r\n1\r\n[b]\r\n2\r\n[A]\r\n3\r\n");
    Pairs p;
    EXPECT_EQ(errorNumber([&] { p.FileLoad(dir.file("dup.txt")); }), quillet::Error::DuplicateKey);
    EXPECT_EQ(p.Keys(), (std::vector<std::string>{"a", "b"}));
}

TEST(Pairs, ListPairs)
{
    Pairs p;
    EXPECT_EQ(p.ListPairs(Pairs::fmCSV), "");
    p.Add("a", "1");
    p.Add("b", "x, y");
    // Values are written as they are, so the comma in "x, y" gets no quotes.
    EXPECT_EQ(p.ListPairs(Pairs::fmCSV), "a, 1\r\nb, x, y");
    EXPECT_EQ(p.ListPairs(Pairs::fmTSV), "a\t1\r\nb\tx, y");
    EXPECT_EQ(p.ListPairs(static_cast<Pairs::ListFormat>(3)), "");
}

TEST(Pairs, ToSQLChunks)
{
    Pairs p;
    p.Add("ab", "cd"); // "[ab]\r\ncd" is ten characters
    // Pieces are cut by length alone: size 5 parts the CR from its LF, leaving 5 and 3 characters,
    // and size 4 gives two equal halves.
    EXPECT_EQ(p.ToSQLChunks(5), (std::vector<std::string>{"[ab]\r", "\ncd"}));
    EXPECT_EQ(p.ToSQLChunks(4), (std::vector<std::string>{"[ab]", "\r\ncd"}));
    EXPECT_EQ(p.ToSQLChunks(100).size(), 1u);
    EXPECT_EQ(errorNumber([&] { p.ToSQLChunks(0); }), quillet::Error::DivisionByZero);
    EXPECT_NE(errorNumber([] { Pairs().ToSQLChunks(5); }), 0);
}

// Gives each test its own empty in-memory database, so rows cannot carry over from one to the
// next.
class PairsTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(m_db, "CREATE TABLE Docs(DocID TEXT, DocNo INTEGER, Text TEXT)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(m_db); }
    sqlite3* m_db = nullptr;
};

TEST_F(PairsTable, SaveThenLoadRoundTrips)
{
    Pairs p = awkwardPairs();
    // The apostrophe in the id must not end an SQL string early, and pieces of 7 characters spread
    // the text over several rows that the load has to join in order.
    ASSERT_TRUE(p.SQLSave("Docs", "it's", 7, m_db)) << p.LastError();
    Pairs back;
    ASSERT_TRUE(back.SQLLoad("Docs", "it's", m_db));
    expectAwkward(back);
}

TEST_F(PairsTable, LoadOfAnAbsentDocumentKeepsThePairs)
{
    Pairs p;
    p.Add("kept", "yes");
    // Finding no rows counts as success and leaves the pairs alone; a missing table throws.
    EXPECT_TRUE(p.SQLLoad("Docs", "absent", m_db));
    EXPECT_EQ(p.Item("kept"), "yes");
    EXPECT_THROW(p.SQLLoad("NoSuchTable", "x", m_db), quillet::Error);
}

TEST_F(PairsTable, SavingNoPairsDeletesTheDocument)
{
    ASSERT_TRUE(awkwardPairs().SQLSave("Docs", "d", 10, m_db));
    Pairs empty;
    ASSERT_TRUE(empty.SQLSave("Docs", "d", 10, m_db));
    Pairs p;
    p.Add("kept");
    // The load finds nothing and so keeps "kept", which shows that the empty save removed the
    // rows.
    ASSERT_TRUE(p.SQLLoad("Docs", "d", m_db));
    EXPECT_EQ(p.Keys(), std::vector<std::string>{"kept"});
    // SQLSave reports a failure by returning false, where SQLLoad throws.
    EXPECT_FALSE(awkwardPairs().SQLSave("NoSuchTable", "d", 10, m_db));
    EXPECT_FALSE(awkwardPairs().SQLSave("Docs", "d", 0, m_db));
}
