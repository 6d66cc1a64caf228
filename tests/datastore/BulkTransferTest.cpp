// Bulk inserts (prepared inserts on SQLite, COPY FROM STDIN on PostgreSQL) and streamed queries
// (COPY TO STDOUT on PostgreSQL): every value travels byte for byte, empty stays empty and
// NULL stays NULL, and an abandoned transfer leaves the connection working.
#include "core/Error.h"
#include "datastore/BulkInsert.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/ScratchTable.h"
#include "datastore/Statement.h"
#include "support/DatabaseEngines.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace corvane;

namespace {

class BulkInsertTest : public test::EngineTest
{
};
class StreamingQueryTest : public test::EngineTest
{
};

// The name is also stored as the address of the row, so a row read back can be matched to its
// case.
struct AwkwardValue
{
    const char* name;
    std::string value;
};

// Values that COPY's text format has to escape, or that look like its own markers.
const AwkwardValue AwkwardValues[] = {
    {"empty", ""},
    {"tab", "a\tb"},
    {"line_feed", "a\nb"},
    {"carriage_return", "a\rb"},
    {"cr_lf", "first\r\nsecond"},
    {"backslash", "C:\\folder\\"},
    {"backslash_t", "a\\tb"},
    {"null_marker", "\\N"},
    {"end_marker", "\\."},
    {"quotes", "say \"hi\", 'then' go"},
    {"non_ascii", "Zoë 日本 “curly” 😀"},
    {"spaces", "  inner  spaces  "},
    {"only_tab", "\t"},
};

// Leaves out LastName on purpose of the checks below, which expect a column that is not named to
// stay NULL.
QStringList columns()
{
    return {QStringLiteral("EmailAdd"), QStringLiteral("FirstName")};
}

long long rowsOfTemp(Database& db)
{
    return db.scalar(QStringLiteral("SELECT count(*) FROM temp")).toLongLong();
}

} // namespace

CORVANE_ON_BOTH_ENGINES(BulkInsertTest);
CORVANE_ON_BOTH_ENGINES(StreamingQueryTest);

namespace {

// Every awkward value as a member of list, in table order, and a member of another list.
void storeAwkwardMembers(Database& db, const QString& list)
{
    db.transaction([&] {
        // Values are handed over in the order of this column list: one add() for each column, then
        // endRow(). After the last row, finish() completes the transfer while the transaction is
        // still open.
        const auto rows = db.bulkInsert(
            QStringLiteral("Emails"),
            {QStringLiteral("List_ID"), QStringLiteral("EmailAdd"), QStringLiteral("FirstName")});
        // The pointer from constData() is used in every round of the loop, so the converted name
        // must live as long as the loop does.
        const QByteArray name = list.toUtf8();
        for (const AwkwardValue& awkward : AwkwardValues) {
            rows->add(name.constData());
            rows->add(awkward.name);
            rows->add(awkward.value);
            rows->endRow();
            // The second row carries the same value under another list, so a query for the first
            // list has something to leave out.
            rows->add("other");
            rows->add("other@example.com");
            rows->add(awkward.value);
            rows->endRow();
        }
        rows->finish();
    });
}

} // namespace

TEST_P(BulkInsertTest, EveryValueArrivesByteForByteAndEmptyIsNotNull)
{
    Database& db = Connections_DB::gConnection();
    const ScratchTable staging(db, QStringLiteral("temp"));
    db.transaction([&] {
        const auto rows = db.bulkInsert(QStringLiteral("temp"), columns());
        for (const AwkwardValue& awkward : AwkwardValues) {
            rows->add(awkward.name);
            rows->add(awkward.value);
            rows->endRow();
        }
        rows->finish();
    });

    // Sorting by rowid gives the rows in the order they were added, so the loop can walk the table
    // and the array side by side. IS NULL is asked in SQL, because it tells an empty text from a
    // missing one without relying on how the value is read.
    Statement stored = db.prepare(QStringLiteral("SELECT EmailAdd, FirstName, FirstName IS NULL, "
                                                 "LastName IS NULL FROM temp ORDER BY rowid"));
    for (const AwkwardValue& awkward : AwkwardValues) {
        SCOPED_TRACE(awkward.name);
        ASSERT_TRUE(stored.step());
        EXPECT_EQ(stored.utf8(0), awkward.name);
        EXPECT_EQ(stored.utf8(1), awkward.value);
        EXPECT_EQ(stored.integer(2), 0) << "an empty value must not become NULL";
        EXPECT_EQ(stored.integer(3), 1) << "a column not named keeps its default";
    }
    EXPECT_FALSE(stored.step());
}

TEST_P(BulkInsertTest, AbandonedRowsGoWithTheRollbackAndTheConnectionWorksOn)
{
    Database& db = Connections_DB::gConnection();
    const ScratchTable staging(db, QStringLiteral("temp"));
    // The exception leaves the block before finish() is called, so the bulk insert is destroyed
    // half done and the transaction rolls back. The exception must reach the caller with its own
    // type, not as an Error.
    EXPECT_THROW(db.transaction([&] {
        const auto rows = db.bulkInsert(QStringLiteral("temp"), columns());
        for (int i = 0; i < 1000; ++i) {
            rows->add("lost@example.com");
            rows->add("Lost");
            rows->endRow();
        }
        throw std::runtime_error("the file went away");
    }),
                 std::runtime_error);
    EXPECT_EQ(rowsOfTemp(db), 0);

    // A second transfer over the same connection shows that the first one was properly ended;
    // PostgreSQL accepts no other command while a COPY is still running.
    db.transaction([&] {
        const auto rows = db.bulkInsert(QStringLiteral("temp"), columns());
        rows->add("kept@example.com");
        rows->add("Kept");
        rows->endRow();
        rows->finish();
    });
    EXPECT_EQ(rowsOfTemp(db), 1);
}

TEST_P(BulkInsertTest, ARowWithTheWrongNumberOfValuesIsRefused)
{
    Database& db = Connections_DB::gConnection();
    const ScratchTable staging(db, QStringLiteral("temp"));
    // Too few values: the row is closed after one of two columns.
    EXPECT_THROW(db.transaction([&] {
        const auto rows = db.bulkInsert(QStringLiteral("temp"), columns());
        rows->add("one@example.com");
        rows->endRow();
    }),
                 Error);
    // Too many values: three for two columns. No endRow() follows, so the surplus value has to
    // raise the error without it.
    EXPECT_THROW(db.transaction([&] {
        const auto rows = db.bulkInsert(QStringLiteral("temp"), columns());
        for (const char* value : {"a", "b", "c"})
            rows->add(value);
    }),
                 Error);
    EXPECT_EQ(rowsOfTemp(db), 0);
}

TEST_P(BulkInsertTest, AFailureOfTheServerReachesTheCaller)
{
    Database& db = Connections_DB::gConnection();
    test::refuseWrites(QStringLiteral("ImportTemp"), QStringLiteral("INSERT"),
                       QStringLiteral("no rows here"));
    // The whole transfer is inside the try block, because the test leaves open which of its calls
    // reports the refusal.
    try {
        db.transaction([&] {
            const auto rows = db.bulkInsert(QStringLiteral("ImportTemp"), columns());
            rows->add("a@example.com");
            rows->add("A");
            rows->endRow();
            rows->finish();
        });
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The engine may put words of its own around the message, so the text only has to be
        // contained.
        EXPECT_TRUE(error.description().contains("no rows here"))
            << error.description().toStdString();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM ImportTemp")).toLongLong(), 0);
}

TEST_P(StreamingQueryTest, RowsComeBackByteForByteInOrderWithNullsAndACaseBlindParameter)
{
    Database& db = Connections_DB::gConnection();
    storeAwkwardMembers(db, QStringLiteral("Awkward"));
    Statement rows = db.prepareStreaming(QStringLiteral(
        "SELECT EmailAdd, FirstName, LastName FROM Emails WHERE List_ID=? ORDER BY rowid"));
    // The list was stored as "Awkward". The parameter must match without regard to case, just like
    // a literal.
    rows.bindText(1, QStringLiteral("AWKWARD"));
    for (const AwkwardValue& awkward : AwkwardValues) {
        SCOPED_TRACE(awkward.name);
        ASSERT_TRUE(rows.step());
        ASSERT_EQ(rows.columnCount(), 3);
        EXPECT_EQ(rows.utf8(0), awkward.name);
        EXPECT_EQ(rows.utf8(1), awkward.value);
        // The same field can be read as raw UTF-8 bytes or as decoded text, and both must agree.
        EXPECT_EQ(rows.text(1), QString::fromStdString(awkward.value));
        EXPECT_FALSE(rows.isNull(1)) << "an empty value must not become NULL";
        // LastName was never stored, so it is NULL and its value is an invalid QVariant. The empty
        // FirstName before it must not be mistaken for that.
        EXPECT_TRUE(rows.isNull(2));
        EXPECT_FALSE(rows.value(2).isValid());
    }
    // The rows of the list "other" would show up here if the condition had been ignored.
    EXPECT_FALSE(rows.step());
}

TEST_P(StreamingQueryTest, AQueryLeftEarlyLeavesTheConnectionWorking)
{
    Database& db = Connections_DB::gConnection();
    // Each round adds 13 rows to either list, so there are 260 rows for each after 20 rounds.
    for (int i = 0; i < 20; ++i)
        storeAwkwardMembers(db, QStringLiteral("Awkward"));
    {
        Statement rows = db.prepareStreaming(
            QStringLiteral("SELECT EmailAdd FROM Emails WHERE List_ID=? ORDER BY rowid"));
        rows.bindText(1, QStringLiteral("Awkward"));
        // One row is read, then the statement is destroyed at the end of the block with many rows
        // still to come. The count that follows needs the connection to be free again.
        ASSERT_TRUE(rows.step());
        EXPECT_EQ(rows.utf8(0), AwkwardValues[0].name);
    }
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT count(*) FROM Emails WHERE List_ID='other'")).toLongLong(),
        20 * std::size(AwkwardValues));
}

TEST_P(StreamingQueryTest, AFailingQueryReportsTheEngineError)
{
    Database& db = Connections_DB::gConnection();
    // SQLite refuses the text when it is prepared, PostgreSQL when the rows are asked for.
    EXPECT_THROW(
        {
            Statement rows = db.prepareStreaming(
                QStringLiteral("SELECT EmailAdd FROM NoSuchTable WHERE List_ID=?"));
            rows.bindText(1, QStringLiteral("x"));
            rows.step();
        },
        Error);
    // The failed query must not leave the connection in a state where the next one is refused.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT 1")).toLongLong(), 1);
}
