// CSV import: the field rule, the column mapping, the header line.
#include "TransferFixture.h"

#include "lists/ColumnLabels.h"
#include "support/DatabaseEngines.h"
#include "transfer/CsvImportService.h"
#include "transfer/CsvPreview.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Checks the CSV import by writing small files, importing them into the list "people" and
// comparing the members read back from the database with expected rows. The field rule is a table
// of single lines that run through one parameterised test, while the import and preview suites run
// on each database engine. An import test creates its list first, then calls CsvImportService with
// a CsvColumnMap that sets the columns, separator and header handling. Expected rows go through
// TransferFixture::row, so a case names just its leading columns. The preview tests need no list,
// because CsvPreview::read works on the file alone.
struct FieldCase
{
    // The cases carry no line end, so they also cover a last line that stops at the end of the
    // file.
    const char* line;
    QStringList expected; // the first columns of the member; the rest must be empty
};

// The test parameter is the line under test, not a database engine, so this suite has its own
// instantiation instead of CORVANE_ON_BOTH_ENGINES.
class CsvFieldRule : public ::testing::TestWithParam<FieldCase>
{
};

// These tests run once on each database engine.
class CsvImportOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(CsvImportOnEngines);
class CsvPreviewOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(CsvPreviewOnEngines);

TEST_P(CsvFieldRule, StoresTheFieldsOfTheLine)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", QByteArray(GetParam().line));
    // The default map takes address, first name and last name from the first three fields and
    // reads the first line as data.
    CsvImportService::importCsv("people", path, CsvColumnMap{});
    const QList<QStringList> members = TransferFixture::members("people");
    // ASSERT ends the test on a wrong count, because members[0] would reach past the end of an
    // empty list.
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0], TransferFixture::row(GetParam().expected));
}

// In the doubled-quotes case the first quote opens the field and each pair adds one quote to the
// value. Of the three quotes at the end, two are such a pair and the last closes the field, which
// leaves Say "hi". The x behind it shows that the next comma splits again.
INSTANTIATE_TEST_SUITE_P(
    Lines, CsvFieldRule,
    ::testing::Values(
        FieldCase{"a@b.co,Ann,Lee", {"a@b.co", "Ann", "Lee"}},
        // A comma between quotes does not split; the quotes go.
        FieldCase{"a@b.co,\"Ann, Jr\",Lee", {"a@b.co", "Ann, Jr", "Lee"}},
        FieldCase{"\"a@b.co\",\"Lee, Ann\"", {"a@b.co", "Lee, Ann"}},
        // Missing fields are empty.
        FieldCase{"a@b.co", {"a@b.co"}}, FieldCase{"a@b.co,,Lee", {"a@b.co", "", "Lee"}},
        // Doubled quotes in an enclosed field stand for one.
        FieldCase{"a@b.co,\"Say \"\"hi\"\"\",x", {"a@b.co", "Say \"hi\"", "x"}},
        // An apostrophe is kept as it is.
        FieldCase{"a@b.co,Ann,O'Brien", {"a@b.co", "Ann", "O'Brien"}},
        // Surrounding spaces go, inner ones stay.
        FieldCase{"  a@b.co , Ann  Marie ,Lee ", {"a@b.co", "Ann  Marie", "Lee"}},
        // Fields after the thirteenth are ignored.
        FieldCase{"e@x.co,f,l,1,2,3,4,5,6,7,8,9,10,11,12",
                  {"e@x.co", "f", "l", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}}));

// The file holds the header text twice, so an import that dropped every line equal to the header
// would fail here.
TEST_P(CsvImportOnEngines, HeaderOptionSkipsOnlyTheFirstLine)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile(
        "in.csv", "Email,First,Last\r\nEmail,First,Last\r\na@b.co,A,B\r\n");
    CsvColumnMap columns;
    columns.firstLineIsHeader = true;

    const ImportResult result = CsvImportService::importCsv("people", path, columns);

    // The skipped header still counts as a line read: two header lines and one member make 3.
    EXPECT_EQ(result.linesRead, 3);
    EXPECT_EQ(result.gained(), 1);
    EXPECT_EQ(TransferFixture::addresses("people"), QStringList({"a@b.co"}));
    // The second line is read as a row, and it holds no address.
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 2);
    EXPECT_EQ(result.skipped[0].reason, SkipReason::NotAnAddress);
}

TEST_P(CsvImportOnEngines, WithoutHeaderOptionTheFirstLineIsReadAsARow)
{
    TestData::list("people");
    // The last line has no CR LF, and its member must arrive all the same.
    const QString path = TransferFixture::writeFile("in.csv", "Email,First,Last\r\na@b.co,A,B");
    const ImportResult result = CsvImportService::importCsv("people", path, CsvColumnMap{});
    EXPECT_EQ(TransferFixture::members("people"),
              QList<QStringList>({TransferFixture::row({"a@b.co", "A", "B"})}));
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].line, 1);
}

TEST_P(CsvImportOnEngines, ColumnMappingPicksNamesButDataFieldsStayPositional)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", "c1,c2,c3,c4,x@y.zz,c6\r\n");
    CsvColumnMap columns;
    columns.email = 5;
    columns.first = 3;
    columns.last = 1;

    CsvImportService::importCsv("people", path, columns);

    EXPECT_EQ(TransferFixture::members("people")[0],
              TransferFixture::row({"x@y.zz", "c3", "c1", "c4", "x@y.zz", "c6"}));
}

TEST_P(CsvImportOnEngines, AppendsAfterTheMembersTheListHas)
{
    TestData::list("people", {{"old@b.co", "Old"}});
    const QString path = TransferFixture::writeFile("in.csv", "n1@b.co,N1\r\nn2@b.co,N2\r\n");
    const ImportResult result = CsvImportService::importCsv("people", path, CsvColumnMap{});
    EXPECT_EQ(result.gained(), 2);
    // The new members follow the old one in the order of the file.
    EXPECT_EQ(TransferFixture::addresses("people"),
              QStringList({"old@b.co", "n1@b.co", "n2@b.co"}));
    EXPECT_EQ(TransferFixture::members("people")[0][1], "Old");
}

TEST_P(CsvImportOnEngines, StagesInItsOwnScratchTableAndLeavesNoRowsBehind)
{
    TestData::list("people");
    Database& db = Connections_DB::gConnection();
    // Rows another program (or an older version) left in the shared table are not taken.
    db.exec("INSERT INTO temp(EmailAdd) VALUES('left@over.xx')");
    const QString path = TransferFixture::writeFile("in.csv", "a@b.co,A\r\n");

    CsvImportService::importCsv("people", path, CsvColumnMap{});

    // The schema is spelled out because both engines look up an unqualified table name among the
    // temporary tables first.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM main.temp").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT EmailAdd FROM main.temp").toString(), "left@over.xx");
    // No temporary table may remain after the import. PostgreSQL keeps such tables in schemas
    // whose names begin with pg_temp, while SQLite lists them in temp.sqlite_master, so each
    // engine needs its own query.
    EXPECT_EQ(db.scalar(onPostgres() ? "SELECT count(*) FROM pg_tables WHERE schemaname LIKE "
                                       "'pg_temp%'"
                                     : "SELECT count(*) FROM temp.sqlite_master")
                  .toInt(),
              0);
    // The staging rows in ImportTemp must be gone once the import has returned.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM ImportTemp").toInt(), 0);
    EXPECT_EQ(TransferFixture::addresses("people"), QStringList({"a@b.co"}));
}

TEST_P(CsvImportOnEngines, StopImportsTheLinesReadSoFar)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", "a@b.co\r\nb@b.co\r\nc@b.co\r\n");
    Progress progress;
    QStringList seen;
    // Returning false asks the import to stop. The line just reported is still imported, so a stop
    // at the first call leaves one member.
    progress.step = [&](long long, const QString& text) {
        seen << text;
        return false;
    };
    const ImportResult result =
        CsvImportService::importCsv("people", path, CsvColumnMap{}, progress);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(seen, QStringList({"a@b.co..."}));
    EXPECT_EQ(TransferFixture::addresses("people"), QStringList({"a@b.co"}));
}

TEST_P(CsvPreviewOnEngines, ShowsTheFirstThirtyLinesAndNamesTheColumns)
{
    // The second name is blank, and the comma at the end opens a fourth field that is blank too.
    QByteArray text = "Email,,Last,\r\n";
    // With the header the file has 41 lines, more than the preview keeps. The header takes index 0
    // and m1 index 1, so the thirtieth and last line kept, index 29, is m29.
    for (int i = 1; i <= 40; ++i)
        text += QStringLiteral("m%1@b.co,\"F, %1\",L\r\n").arg(i).toUtf8();
    const QString path = TransferFixture::writeFile("in.csv", text);

    const CsvPreview preview = CsvPreview::read(path);

    ASSERT_EQ(preview.lines().size(), 30);
    EXPECT_EQ(preview.headerLine(), "Email,,Last,");
    EXPECT_EQ(preview.columnNames(), QStringList({"Email", "< No name >", "Last", "< No name >"}));
    EXPECT_EQ(preview.lines()[29], "m29@b.co,\"F, 29\",L");
    // The preview shows the fields as the import reads them.
    EXPECT_EQ(CsvPreview::fields(preview.lines()[1], ','), QStringList({"m1@b.co", "F, 1", "L"}));
    // The file is plain ASCII, which is reported as UTF-8.
    EXPECT_EQ(preview.encoding(), "UTF-8");
    // Nothing told the preview the separator or that a header is present; it works out both from
    // the file.
    EXPECT_EQ(preview.dialect().separator, ',');
    EXPECT_TRUE(preview.dialect().hasHeader);
}

TEST_P(CsvPreviewOnEngines, EmptyFileHasNoColumns)
{
    const CsvPreview preview = CsvPreview::read(TransferFixture::writeFile("e.csv", ""));
    EXPECT_TRUE(preview.lines().isEmpty());
    EXPECT_TRUE(preview.columnNames().isEmpty());
}

} // namespace

namespace {

class CsvColumnNamesOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(CsvColumnNamesOnEngines);

TEST_P(CsvColumnNamesOnEngines, HeaderNamesTheDataColumnsWhenAsked)
{
    TestData::list("people");
    // The three labels tell the outcomes apart: an empty one to be filled, one that must survive a
    // blank header field, and one to be replaced.
    ColumnLabels::set("people", {"", "Kept", "Old"});
    const QString path = TransferFixture::writeFile(
        "in.csv", "Email;First;Last;Town;;Zip\r\na@b.co;Ann;Lee;Oslo;x;0150\r\n");
    CsvColumnMap columns;
    columns.separator = ';';
    columns.firstLineIsHeader = true;

    // Not asked: the names stay.
    CsvImportService::importCsv("people", path, columns);
    EXPECT_EQ(ColumnLabels::of("people").mid(0, 4), QStringList({"", "Kept", "Old", ""}));

    columns.nameDataColumns = true;
    CsvImportService::importCsv("people", path, columns);
    // The names come from the fourth header field on. Town fills the first label, the blank field
    // leaves Kept alone, and Zip replaces Old.
    EXPECT_EQ(ColumnLabels::of("people").mid(0, 4), QStringList({"Town", "Kept", "Zip", ""}));
    EXPECT_EQ(
        TransferFixture::members("people"),
        QList<QStringList>({TransferFixture::row({"a@b.co", "Ann", "Lee", "Oslo", "x", "0150"})}));
}

} // namespace
