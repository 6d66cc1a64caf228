/*
 * Exercises the database layer from SQL text to stored values: building SELECTs, running single
 * statements and batches, writing literals, walking result sets and calling the SQL functions
 * available to queries. The helpers work on gConnection(), which is the shared connection unless
 * the calling thread has been given its own. Suites written with TEST_P run on both engines, so
 * their expectations may not depend on one engine's error numbers or value types; the plain TEST
 * cases run once.
 */
#include "core/DateText.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "support/DatabaseEngines.h"
#include "support/TestHome.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace corvane;
using namespace corvane::Connections_DB;

namespace {

// Takes a full SELECT whose first value is the number wanted, not a table name.
long long count(const QString& sql)
{
    return gConnection().scalar(sql).toLongLong();
}

// Writes a literal into a row and reads the stored value back.
QVariant roundTrip(const QString& literal)
{
    // Emptying the table first leaves exactly one row, so the SELECT below needs no WHERE. The
    // literal goes into the statement as it is and must bring its own quotes, as SqlValue's text
    // results do.
    Execute("DELETE FROM temp");
    Execute("INSERT INTO temp (EmailAdd) VALUES (" + literal + ")");
    return gConnection().scalar("SELECT EmailAdd FROM temp");
}

// The suites that talk to the database run on both engines.
class ExecuteSqlTest : public test::EngineTest
{
};
class FieldValueTest : public test::EngineTest
{
};
class StoredLiteralTest : public test::EngineTest
{
};
class ResultSetTest : public test::EngineTest
{
};
class SqlFunctionsTest : public test::EngineTest
{
};

} // namespace

// A TEST_P suite has nothing to run until it is instantiated, so a new suite needs its own line
// here.
CORVANE_ON_BOTH_ENGINES(ExecuteSqlTest);
CORVANE_ON_BOTH_ENGINES(FieldValueTest);
CORVANE_ON_BOTH_ENGINES(StoredLiteralTest);
CORVANE_ON_BOTH_ENGINES(ResultSetTest);
CORVANE_ON_BOTH_ENGINES(SqlFunctionsTest);

TEST(BuildSelect, Cases)
{
    struct Case
    {
        QString table, fields, where;
        bool distinct;
        QString expected;
    };
    // Empty fields become *, and an empty where drops the WHERE. The other parts are copied in
    // unchanged, which is why an ORDER BY can ride along in the where text and a join in the table
    // text.
    const Case cases[] = {
        {"Emails", "", "", false, "SELECT * FROM Emails"},
        {"Emails", "", "List_ID='Friends' ORDER BY EmailAdd", false,
         "SELECT * FROM Emails WHERE List_ID='Friends' ORDER BY EmailAdd"},
        {"Emails", "EmailAdd", "", true, "SELECT DISTINCT EmailAdd FROM Emails"},
        {"mainBroadGroup a INNER JOIN Emails b ON a.[List]=b.List_ID", "a.Message", "1=1", false,
         "SELECT a.Message FROM mainBroadGroup a INNER JOIN Emails b ON a.[List]=b.List_ID WHERE "
         "1=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildSelect(c.table, c.fields, c.where, c.distinct), c.expected);
}

TEST_P(ExecuteSqlTest, BatchRunsEveryNonEmptyLineInOneTransaction)
{
    // The doubled line end makes an empty line between the two inserts; it must be skipped and not
    // sent to the engine as a statement.
    ExecuteSql("INSERT INTO List_Names (lstName) VALUES ('a')\r\n\r\n"
               "INSERT INTO List_Names (lstName) VALUES ('b')\r\n",
               true);
    EXPECT_EQ(count("SELECT count(*) FROM List_Names"), 2);
}

TEST_P(ExecuteSqlTest, FailingLineRollsBackEarlierLinesAndRaisesTheSameError)
{
    // Written outside the batch, so the final count can tell a rollback of the batch from a loss
    // of earlier data.
    Execute("INSERT INTO List_Names (lstName) VALUES ('before')");
    long long directNumber = 0;
    QString directText;
    // Runs the bad statement alone to learn what the current engine reports for it. The batch must
    // raise the same number and text, whichever engine that is.
    try {
        Execute("INSERT INTO NoSuchTable VALUES (1)");
    } catch (const Error& error) {
        directNumber = error.number();
        directText = error.description();
    }
    try {
        ExecuteSql("INSERT INTO List_Names (lstName) VALUES ('first')\r\n"
                   "INSERT INTO NoSuchTable VALUES (1)\r\n"
                   "INSERT INTO List_Names (lstName) VALUES ('third')\r\n",
                   true);
        // FAIL returns from the test and does not throw an Error, so the handler below cannot
        // mistake it for the expected one.
        FAIL() << "the batch must fail";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), directNumber);
        EXPECT_EQ(error.description(), directText);
    }
    // Only 'before' is left: 'first' was rolled back and 'third' must not have been stored.
    EXPECT_EQ(count("SELECT count(*) FROM List_Names"), 1);
    EXPECT_FALSE(gConnection().inTransaction());
}

TEST_P(ExecuteSqlTest, HandlesAHundredThousandLines)
{
    QString batch;
    // Only a starting size to save regrowth; the string grows past it when needed.
    batch.reserve(100000 * 60);
    for (int i = 0; i < 100000; ++i)
        batch +=
            QStringLiteral("INSERT INTO Emails (List_ID, EmailAdd) VALUES ('L', 'm%1@x.org')\r\n")
                .arg(i);
    ExecuteSql(batch, true);
    EXPECT_EQ(count("SELECT count(*) FROM Emails"), 100000);
}

TEST_P(ExecuteSqlTest, SingleStatementReturnsItsRows)
{
    Execute("INSERT INTO List_Names (lstName, Description) VALUES ('x', 'd')");
    // With false the text is one statement and its rows come back; the batch calls pass true and
    // ignore the result.
    auto rows = ExecuteSql("SELECT lstName, Description FROM List_Names", false);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->Fields(1).toString(), "d");
}

TEST_P(FieldValueTest, NullsOfEachKind)
{
    // Description is left out and so reads as NULL, while the blanks around acc show that
    // FieldValue trims text.
    Execute("INSERT INTO DeliverAccount (BroadAccount, AuthenOp) VALUES ('  acc  ', 1)");
    Execute("INSERT INTO SMTPoption (SMTPport) VALUES (NULL)");
    auto account = OpenResultSet("SELECT * FROM DeliverAccount");
    EXPECT_EQ(FieldValue(*account, "BroadAccount"), QVariant(QString("acc")));
    EXPECT_EQ(FieldValue(*account, "Description"), QVariant(QString("")));
    EXPECT_EQ(FieldValue(*account, "AuthenOp"), QVariant(true));
    // The yes/no column comes back as a bool, so its text is "true" and not "1". The field name
    // matches in any letter case.
    EXPECT_EQ(FieldValue(*account, "authenop").toString(), "true");

    auto options = OpenResultSet("SELECT * FROM SMTPoption WHERE SMTPport IS NULL");
    ASSERT_EQ(options->RecordCount(), 1);
    // A NULL number reads as 0, where the NULL text above reads as an empty string.
    EXPECT_EQ(FieldValue(*options, "SMTPport").toInt(), 0);
    EXPECT_TRUE(FieldValue(*options, "SMTPport").canConvert<int>());

    // No current row, unknown field: swallowed, reads as "" and 0.
    account->MoveNext();
    EXPECT_EQ(FieldValue(*account, "BroadAccount").toString(), "");
    EXPECT_EQ(FieldValue(*account, "nosuchfield").toInt(), 0);
}

// Two promises fix the order: the worker writes to its own database, this thread looks at the
// shared one, and only then does the worker go on to OpenDatabase and give its connection up.
TEST(ThreadConnection, AThreadGivenAConnectionOfItsOwnUsesItAndNoOtherThreadDoes)
{
    Execute("DELETE FROM temp");
    const QString ownFile = test::TestHome::scratchFolder() + QStringLiteral("/own.db");
    {
        // Declared in an inner block that also joins the worker, so the database outlives the
        // thread's use of it.
        Database own(ownFile);
        std::promise<void> written;
        std::promise<void> looked;
        std::thread worker([&] {
            SetThreadConnection(&own);
            Execute("INSERT INTO temp (EmailAdd) VALUES ('worker')");
            written.set_value();
            looked.get_future().wait();
            // Opening is the shared connection's business and must leave this thread alone.
            OpenDatabase();
            EXPECT_EQ(&gConnection(), &own);
            SetThreadConnection(nullptr);
            EXPECT_NE(&gConnection(), &own);
        });
        // While the worker holds its own, this thread keeps the shared connection.
        written.get_future().wait();
        // EXPECT and not ASSERT: an early return here would leave the worker waiting for looked
        // and destroy a thread that is still joinable, which ends the process.
        EXPECT_NE(&gConnection(), &own);
        EXPECT_EQ(count("SELECT count(*) FROM temp"), 0);
        looked.set_value();
        worker.join();
        EXPECT_EQ(own.scalar("SELECT EmailAdd FROM temp").toString(), "worker");
    }
}

TEST(SqlValue, Examples)
{
    struct Case
    {
        QVariant value;
        int kind;
        bool nullIfEmpty, addComma;
        QString expected;
    };
    // Text loses its trailing blanks before the empty test, so three spaces with nullIfEmpty give
    // NULL. A number keeps its leading numeric part, "12.5abc" giving 12.5 and "abc" 0, and
    // nullIfEmpty treats 0 and false as empty. The comma follows NULL as well.
    const Case cases[] = {
        {QString("O'Brien "), sqlText, false, false, "'O''Brien'"},
        {QString(""), sqlText, true, true, "NULL,"},
        {QString(""), sqlText, false, false, "''"},
        {QString("   "), sqlText, false, false, "''"},
        {QString("   "), sqlText, true, false, "NULL"},
        {QString("a"), sqlText, false, true, "'a',"},
        {true, sqlNumber, false, false, "1"},
        {false, sqlNumber, false, false, "0"},
        {false, sqlNumber, true, false, "NULL"},
        {QString("12.5abc"), sqlNumber, false, false, "12.5"},
        {QString("abc"), sqlNumber, false, false, "0"},
        {QString(""), sqlNumber, false, false, "0"},
        {QString("0"), sqlNumber, true, true, "NULL,"},
        {42, sqlNumber, false, false, "42"},
        {QString("x"), 3, false, false, ""},
        {QVariant(), sqlDate, true, false, "NULL"},
        {QString(""), sqlDateTime, true, true, "NULL,"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SqlValue(c.value, c.kind, c.nullIfEmpty, c.addComma), c.expected)
            << c.value.toString().toStdString() << " kind " << c.kind;
    }
}

TEST_P(StoredLiteralTest, AnyTextReadsBackExactly)
{
    QString longText;
    // The pattern has ten characters, so i % 10 uses each of them in turn, 10000 times in all.
    for (int i = 0; i < 100000; ++i)
        longText += QChar(u"a'\\\"%_;-\u00e9\u4e2d"[i % 10]);
    // None of these ends in a blank, because SqlValue would drop it and the text would not read
    // back the same. The quote and comment samples must come back as data and not act as SQL.
    const QString texts[] = {
        "O'Brien",      "''''",      "back\\slash", "semi;colon -- comment",
        "x' OR '1'='1", "tab\there", "new\r\nline", "\u00c9mile \u4e2d\u6587 \U0001F600",
        longText,
    };
    for (const QString& text : texts)
        EXPECT_EQ(roundTrip(SqlValue(text, sqlText)).toString(), text);
}

TEST_P(StoredLiteralTest, DateLiteralsReadBackAsTheSameDateAndTime)
{
    const QDateTime when(QDate(2004, 3, 5), QTime(14, 3, 7));
    EXPECT_EQ(DateText::toDateTime(roundTrip(SqlValue(when, sqlDateTime))), when);
    // A date literal is compared by its date alone and a time literal by its time alone, since
    // each carries only half of the value.
    EXPECT_EQ(DateText::toDateTime(roundTrip(SqlValue(when.date(), sqlDate))).date(), when.date());
    EXPECT_EQ(DateText::toDateTime(roundTrip(SqlValue(when, sqlTime))).time(), when.time());
}

TEST(DateText, FormatAndParse)
{
    const QDateTime when(QDate(2004, 3, 5), QTime(14, 3, 7));
    // The day has no leading zero, but hours, minutes and seconds are padded to two digits.
    EXPECT_EQ(DateText::format(when), "Mar 5 2004 14:03:07");
    EXPECT_EQ(DateText::parse("Mar 5 2004 14:03:07"), when);
    EXPECT_EQ(DateText::format(QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0))),
              "Dec 15 2026 09:00:00");
}

TEST_P(ResultSetTest, NavigationAndPositions)
{
    auto empty = OpenResultSet("SELECT * FROM List_Names");
    EXPECT_TRUE(empty->isEOF());
    EXPECT_TRUE(empty->isBOF());
    // Positions count from 1, and -1 means there is no current row.
    EXPECT_EQ(empty->AbsolutePosition(), -1);
    EXPECT_EQ(empty->RecordCount(), 0);

    ExecuteSql("INSERT INTO List_Names (lstName) VALUES ('a')\r\n"
               "INSERT INTO List_Names (lstName) VALUES ('b')\r\n"
               "INSERT INTO List_Names (lstName) VALUES ('c')\r\n",
               true);
    auto rs = OpenResultSet("SELECT * FROM List_Names ORDER BY lstName");
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    // Move is relative: from position 1, two steps lead to 3.
    rs->Move(2);
    EXPECT_EQ(rs->Fields("LSTNAME").toString(), "c");
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    rs->MovePrevious();
    EXPECT_EQ(rs->Fields(0).toString(), "b");
    rs->MoveFirst();
    // Three steps from the first of three rows end just past the last one.
    rs->Move(rs->RecordCount());
    EXPECT_TRUE(rs->isEOF());
    EXPECT_EQ(rs->AbsolutePosition(), -1);
    // Fields throws without a current row, unlike FieldValue, which swallows the error.
    EXPECT_THROW(rs->Fields(0), Error);
    EXPECT_EQ(rs->FieldCount(), 2);
    EXPECT_EQ(rs->FieldName(1), "Description");
}

TEST_P(SqlFunctionsTest, RegisteredFunctions)
{
    struct Case
    {
        QString expression;
        QVariant expected;
    };
    // Positions count from 1, and InStr with a start still counts from the beginning of the text:
    // searching 'abcabc' for 'c' from 4 gives 6. Rows that expect NULL ask IS NULL and compare
    // with 1, as a bare NULL would look like an empty string below.
    const Case cases[] = {
        {"Len('abc')", 3},
        {"Len(NULL) IS NULL", 1},
        {"Len(ifnull(NULL,'') || 'L')", 1},
        {"Mid('abcdef', 2, 3)", "bcd"},
        {"Mid('abcdef', 4)", "def"},
        {"InStr('abcabc', 'c')", 3},
        {"InStr(4, 'abcabc', 'c')", 6},
        {"InStr('abc', 'z')", 0},
        {"IIf(1=1, 'y', 'n')", "y"},
        {"IIf(1=2, 'y', 'n')", "n"},
        {"Trim('  a b  ')", "a b"},
        {"String(3, '*')", "***"},
        {"Len('')", 0},
        {"Len('été')", 3},
        {"Mid('abc', 5)", ""},
        {"Mid('abc', 2, 0)", ""},
        {"Mid('abc', 3, 10)", "c"},
        {"Mid(NULL, 1) IS NULL", 1},
        {"InStr('abc', '')", 1},
        {"InStr(3, 'abc', '')", 3},
        {"InStr(5, 'abc', 'c')", 0},
        {"InStr('ABC', 'b')", 0},
        {"InStr(NULL, 'b') IS NULL", 1},
        {"IIf(Len(NULL), 'y', 'n')", "n"},
        {"IIf(2, 'y', 'n')", "y"},
        {"IIf(0, 'y', 'n')", "n"},
        {"Trim(NULL) IS NULL", 1},
        {"Trim('\tx ')", "\tx"},
        {"String(0, 'x')", ""},
        {"String(2, 'xy')", "xx"},
        {"ifnull(NULL, 'e') || 'L'", "eL"},
        {"max(1, 5, 3)", 5},
        {"(SELECT count(*) FROM (SELECT 1 UNION SELECT 2))", 2},
    };
    for (const Case& c : cases) {
        // Compared as text, so an engine may return a number in a different type and still match.
        EXPECT_EQ(gConnection().scalar("SELECT " + c.expression).toString(), c.expected.toString())
            << c.expression.toStdString();
    }
    // The same refusals, with the same message, on both engines.
    for (const char* wrong : {"Mid('abc', 0)", "Mid('abc', 1, -1)", "InStr(0, 'abc', 'a')",
                              "String(-1, 'x')", "String(2, '')"}) {
        try {
            gConnection().scalar(QStringLiteral("SELECT ") + wrong);
            // ADD_FAILURE does not leave the test, so the remaining expressions are still tried.
            ADD_FAILURE() << wrong << " must fail";
        } catch (const Error& error) {
            EXPECT_EQ(error.description(), "Invalid procedure call or argument") << wrong;
        }
    }
}

// Text compares, sorts and stays unique without regard to letter case on both engines, and
// parameters compare the same way as literals.
TEST_P(SqlFunctionsTest, CaseBlindTextAndBoundValues)
{
    Execute("INSERT INTO List_Names (lstName) VALUES ('Friends')");
    Execute("INSERT INTO List_Names (lstName) VALUES ('apple')");
    Execute("INSERT INTO List_Names (lstName) VALUES ('Zebra')");
    // Differs from the stored 'Friends' only in case, so the unique name must refuse it.
    EXPECT_THROW(Execute("INSERT INTO List_Names (lstName) VALUES ('FRIENDS')"), Error);
    Statement find = gConnection().prepare("SELECT lstName FROM list_names WHERE LSTNAME=?");
    // Parameters are numbered from 1, result columns from 0.
    find.bindText(1, "friENDS");
    ASSERT_TRUE(find.step());
    EXPECT_EQ(find.text(0), "Friends");
    EXPECT_EQ(find.columnName(0), "lstName");
    Statement ordered = gConnection().prepare("SELECT lstName FROM List_Names ORDER BY lstName");
    QStringList names;
    while (ordered.step())
        names << ordered.text(0);
    // Plain byte order would put both capitalised names before "apple".
    EXPECT_EQ(names, (QStringList{"apple", "Friends", "Zebra"}));
    EXPECT_EQ(count("SELECT count(*) FROM List_Names WHERE lstName LIKE 'F%'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM List_Names WHERE lstName IN ('ZEBRA', 'APPLE')"), 2);
    EXPECT_EQ(count("SELECT count(DISTINCT lstName COLLATE NOCASE) FROM List_Names"), 3);
}
