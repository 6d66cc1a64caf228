/*
 * Exercises Text as a line-splitting string that moves between memory, files and SQLite rows. Most
 * cases set the data, then compare the lines, the saved bytes or the chunks derived from it.
 * Saving and loading are tested as a pair: the file form adds a final line ending that loading
 * takes off again, and the table form cuts the data into rows that loading joins.
 */
#include "quillet/Text.h"
#include "quillet/Error.h"

#include "TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using quillet::Text;

namespace {

Text textOf(const std::string& data)
{
    Text t;
    t.SetData(data);
    return t;
}

} // namespace

TEST(Text, LinesSplitAtCrLfOnly)
{
    struct Case
    {
        std::string data;
        std::vector<std::string> lines;
    };
    // Non-empty data has one line more than it has CR LF pairs, so "a\r\nb\r\n" ends with an empty
    // third line. Empty data is the exception, with no lines at all.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"hello\r\nworld", {"hello", "world"}},
        {"a\r\nb\r\n", {"a", "b", ""}},
        {"\r\n", {"", ""}},
        {"lone\rcr\nlf", {"lone\rcr\nlf"}},
        {"x\r\n\r\ny", {"x", "", "y"}},
        {"\xC3\xA9t\xC3\xA9\r\n\xFF\xFE", {"\xC3\xA9t\xC3\xA9", "\xFF\xFE"}},
    };
    for (const Case& c : cases) {
        const Text t = textOf(c.data);
        EXPECT_EQ(t.Lines(), c.lines) << c.data;
        EXPECT_EQ(t.LineCount(), c.lines.size());
    }
}

// Line numbers start at 1. Zero and numbers past the end give an empty optional, which stays
// distinct from a line that is present but blank.
TEST(Text, LineByNumber)
{
    const Text t = textOf("hello\r\nworld");
    EXPECT_EQ(t.Line(1), "hello");
    EXPECT_EQ(t.Line(2), "world");
    EXPECT_FALSE(t.Line(3).has_value());
    EXPECT_FALSE(t.Line(0).has_value());
}

TEST(Text, AssigningDataRebuildsTheLines)
{
    Text t = textOf("a\r\nb");
    ASSERT_EQ(t.LineCount(), 2u);
    t.SetData("c");
    EXPECT_EQ(t.Lines(), std::vector<std::string>{"c"});
}

TEST(Text, HandlesFarMoreThan32767Lines)
{
    std::string data;
    const std::size_t count = 100000;
    // The last line gets no CR LF, as that would add an empty line and make the count 100001.
    for (std::size_t i = 1; i <= count; ++i)
        data += "INSERT " + std::to_string(i) + (i < count ? "\r\n" : "");
    const Text t = textOf(data);
    EXPECT_EQ(t.LineCount(), count);
    EXPECT_EQ(t.Line(40000), "INSERT 40000");
    EXPECT_EQ(t.Line(count), "INSERT 100000");
    EXPECT_FALSE(t.Line(count + 1).has_value());
}

TEST(Text, FileSaveWritesDataAndOneCrLf)
{
    TempDir dir;
    textOf("a\r\nb").FileSave(dir.file("t.txt"));
    EXPECT_EQ(readBytes(dir.file("t.txt")), "a\r\nb\r\n");
    // An unwritable path throws, whereas loading reports a missing file by returning false.
    EXPECT_THROW(textOf("x").FileSave(dir.file("missing/t.txt")), quillet::Error);
}

TEST(Text, FileLoadReadsLinesEndingAtCrOrCrLf)
{
    struct Case
    {
        std::string bytes;
        std::string data;
    };
    // One final line ending is dropped, a lone CR becomes CR LF, a lone LF stays inside its line,
    // and a UTF-8 byte order mark is removed.
    const Case cases[] = {
        {"", ""},
        {"one", "one"},
        {"one\r\ntwo\r\n", "one\r\ntwo"},
        {"one\rtwo", "one\r\ntwo"},
        {"one\r\n\r\nthree", "one\r\n\r\nthree"},
        {"keep\nlf", "keep\nlf"},
        {"\xEF\xBB\xBFutf8 \xC3\xA9", "utf8 \xC3\xA9"},
        {"caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"}, // not UTF-8: read as Windows-1252
    };
    TempDir dir;
    for (const Case& c : cases) {
        writeBytes(dir.file("in.txt"), c.bytes);
        // Starts with other data, so the empty file case proves that a successful load replaces
        // what was there.
        Text t = textOf("old");
        ASSERT_TRUE(t.FileLoad(dir.file("in.txt"))) << c.bytes;
        EXPECT_EQ(t.Data(), c.data) << c.bytes;
    }
}

TEST(Text, FileLoadOfMissingFileKeepsData)
{
    TempDir dir;
    Text t = textOf("kept");
    EXPECT_FALSE(t.FileLoad(dir.file("nope.txt")));
    // A folder exists but can't be loaded as a file, so it fails in the same way.
    EXPECT_FALSE(t.FileLoad(dir.path().string()));
    EXPECT_EQ(t.Data(), "kept");
}

TEST(Text, FileSaveThenLoadRoundTrips)
{
    TempDir dir;
    // Even "" survives: it is saved as a bare CR LF, and loading drops that one ending.
    for (const std::string data :
         {"", "x", "line 1\r\nline 2\r\n\r\nline 4", "\xC3\xA9\xE2\x82\xAC"}) {
        textOf(data).FileSave(dir.file("rt.txt"));
        Text back;
        ASSERT_TRUE(back.FileLoad(dir.file("rt.txt")));
        EXPECT_EQ(back.Data(), data);
    }
}

TEST(Text, ToSQLChunksCutsByCharacters)
{
    const Text t = textOf("0123456789");
    // The number of chunks is length / size + 1 in whole numbers. Ten characters by five give 10 /
    // 5 + 1 = 3, the last one empty; by four they also give 3, the last holding two characters.
    EXPECT_EQ(t.ToSQLChunks(5), (std::vector<std::string>{"01234", "56789", ""}));
    EXPECT_EQ(t.ToSQLChunks(4), (std::vector<std::string>{"0123", "4567", "89"}));
    EXPECT_EQ(t.ToSQLChunks(20), (std::vector<std::string>{"0123456789"}));
    EXPECT_EQ(textOf("").ToSQLChunks(3), (std::vector<std::string>{""}));
    // Two-byte characters are never cut in two.
    EXPECT_EQ(textOf("\xC3\xA9\xC3\xA8x").ToSQLChunks(2),
              (std::vector<std::string>{"\xC3\xA9\xC3\xA8", "x"}));
    // Quotes are doubled after the cut, so a chunk can outgrow the size: the five characters "it's
    // " become six.
    EXPECT_EQ(textOf("it's 'q'").ToSQLChunks(5, "'"),
              (std::vector<std::string>{"it''s ", "''q''"}));
    try {
        t.ToSQLChunks(0);
        FAIL() << "no error for chunk size 0";
    } catch (const quillet::Error& e) {
        EXPECT_EQ(e.number(), quillet::Error::DivisionByZero);
    }
}

TEST(Text, FromSQLChunkConcatenates)
{
    Text t;
    // Pieces are joined with nothing between them, so only the CR LF inside the third piece
    // separates lines.
    t.FromSQLChunk({"ab", "", "c\r\n", "d"});
    EXPECT_EQ(t.Data(), "abc\r\nd");
    EXPECT_EQ(t.LineCount(), 2u);
}

// Each test gets its own in-memory database with an empty Docs table, which disappears when the
// connection closes.
class TextTable : public ::testing::Test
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
    int rows(const std::string& docId)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT count(*) FROM Docs WHERE DocID = ?", -1, &st, nullptr);
        // Binding the id lets names with quotes be counted without escaping.
        sqlite3_bind_text(st, 1, docId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        // sqlite3_close refuses to close a connection that still has an unfinalized statement.
        sqlite3_finalize(st);
        return n;
    }
    sqlite3* m_db = nullptr;
};

TEST_F(TextTable, SaveThenLoadRoundTrips)
{
    const std::string data = "first 'line'\r\nsecond \xC3\xA9\r\n" + std::string(1000, 'z');
    // The ids include quotes of both kinds and an empty one, which must still work as a key.
    for (const std::string id : {"doc", "o'brien's \"doc\"", ""}) {
        Text saved = textOf(data);
        ASSERT_TRUE(saved.SQLSave("Docs", id, 7, m_db)) << saved.LastError();
        Text loaded;
        ASSERT_TRUE(loaded.SQLLoad("Docs", id, m_db)) << loaded.LastError();
        EXPECT_EQ(loaded.Data(), data);
    }
    // The two lines with their endings take 14 + 10 characters, plus 1000, with the accented
    // letter counted once. 1024 / 7 is 146 full chunks, and the remaining two characters make row
    // 147.
    EXPECT_EQ(rows("doc"), static_cast<int>(1024 / 7 + 1)); // 1,024 characters
}

TEST_F(TextTable, SaveReplacesTheDocumentAndKeepsOthers)
{
    ASSERT_TRUE(textOf(std::string(50, 'a')).SQLSave("Docs", "one", 10, m_db));
    ASSERT_TRUE(textOf("other").SQLSave("Docs", "two", 10, m_db));
    ASSERT_TRUE(textOf("short").SQLSave("Docs", "one", 10, m_db));
    // The first save made 50 / 10 + 1 = 6 rows and the second needs one, so a higher count would
    // reveal leftovers of the longer text.
    EXPECT_EQ(rows("one"), 1);
    Text t;
    ASSERT_TRUE(t.SQLLoad("Docs", "one", m_db));
    EXPECT_EQ(t.Data(), "short");
    ASSERT_TRUE(t.SQLLoad("Docs", "two", m_db));
    EXPECT_EQ(t.Data(), "other");
}

TEST_F(TextTable, FailuresReturnFalseAndKeepData)
{
    Text t = textOf("kept");
    EXPECT_FALSE(t.SQLLoad("Docs", "absent", m_db));
    EXPECT_FALSE(t.SQLLoad("NoSuchTable", "x", m_db));
    EXPECT_FALSE(t.LastError().empty());
    EXPECT_EQ(t.Data(), "kept");
    EXPECT_FALSE(t.SQLSave("NoSuchTable", "x", 10, m_db));
    // Chunk size 0 makes ToSQLChunks throw, but SQLSave reports it as false.
    EXPECT_FALSE(t.SQLSave("Docs", "x", 0, m_db));
    EXPECT_FALSE(t.SQLSave("Docs", "x", 10, nullptr));
    EXPECT_EQ(rows("x"), 0);
}
