// The program's own CSV export read back by its CSV import: every value comes back exactly.
#include "TransferFixture.h"

#include "support/DatabaseEngines.h"
#include "transfer/CsvImportService.h"
#include "transfer/ExportService.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

struct TrickyValue
{
    const char* name;
    const char* value;
};

class CsvRoundTrip : public ::testing::TestWithParam<TrickyValue>
{
};

TEST_P(CsvRoundTrip, ExportThenImportGivesBackEveryValue)
{
    const QString value = QString::fromUtf8(GetParam().value);
    // The value in a name column, in a data column and beside other values on both sides.
    TestData::list("source",
                   {{"a@b.co", value, "Lee", "d1", value},
                    {"c@d.co", "Ann", value},
                    {"e@f.co", "x", "y", "z", "w", "v", "u", "t", "s", "r", "q", "p", value}});
    TestData::list("copy");
    const QString path = TransferFixture::scratch("list.csv");
    ExportService::exportList("source", path, ExportFormat::Csv);

    CsvColumnMap columns;
    columns.firstLineIsHeader = true;
    const ImportResult result = CsvImportService::importCsv("copy", path, columns);

    EXPECT_EQ(result.gained(), 3);
    EXPECT_EQ(TransferFixture::members("copy"), TransferFixture::members("source"))
        << TransferFixture::readFile(path).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Values, CsvRoundTrip,
    ::testing::Values(TrickyValue{"quote_inside", "Bob 5\" tall"}, TrickyValue{"comma", "Lee, Ann"},
                      TrickyValue{"comma_and_quotes", "say \"hi\", then go"},
                      TrickyValue{"quoted_whole", "\"quoted\""}, TrickyValue{"one_quote", "\""},
                      TrickyValue{"two_quotes", "\"\""}, TrickyValue{"quote_then_comma", "\","},
                      TrickyValue{"only_comma", ","}, TrickyValue{"apostrophe", "O'Brien"},
                      TrickyValue{"line_feed", "first line\nsecond, line"},
                      TrickyValue{"cr_lf", "first\r\n\"second\""}, TrickyValue{"tab", "a\tb"},
                      TrickyValue{"non_ascii", "Zoë 日本 “curly”"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct QuotedLine
{
    const char* name;
    const char* line;
    QStringList expected;
};

class CsvQuoting : public ::testing::TestWithParam<QuotedLine>
{
};

TEST_P(CsvQuoting, ReadsSpreadsheetQuoting)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", GetParam().line);
    CsvImportService::importCsv("people", path, CsvColumnMap{});
    const QList<QStringList> members = TransferFixture::members("people");
    ASSERT_EQ(members.size(), 1);
    EXPECT_EQ(members[0], TransferFixture::row(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CsvQuoting,
    ::testing::Values(
        // A quote inside an unenclosed field is an ordinary character.
        QuotedLine{
            "quote_in_plain_field", "a@b.co,Bob 5\" tall,x", {"a@b.co", "Bob 5\" tall", "x"}},
        QuotedLine{"doubled_quotes", "a@b.co,\"Say \"\"hi\"\"\",x", {"a@b.co", "Say \"hi\"", "x"}},
        QuotedLine{"enclosed_comma", "\"a@b.co\",\"Lee, Ann\",x", {"a@b.co", "Lee, Ann", "x"}},
        QuotedLine{"empty_enclosed", "a@b.co,\"\",x", {"a@b.co", "", "x"}},
        // Text after the closing quote belongs to the field, as spreadsheets read it.
        QuotedLine{"text_after_closing_quote", "a@b.co,\"Ann\" Lee,x", {"a@b.co", "Ann Lee", "x"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace

namespace {

// A value as the CSV file holds it and as the list stores it.
struct FileValue
{
    const char* name;
    const char* inFile;
    const char* stored;
};

// Values the bulk load of either engine must carry unchanged: COPY's own escapes and markers
// among them.
const FileValue FileValues[] = {
    {"tab", "a\tb", "a\tb"},
    {"only_tab", "\t", "\t"},
    {"backslashes", "C:\\folder\\", "C:\\folder\\"},
    {"backslash_n", "a\\nb", "a\\nb"},
    {"null_marker", "\\N", "\\N"},
    {"end_marker", "\\.", "\\."},
    {"quotes", "\"say \"\"hi\"\", 'then' go\"", "say \"hi\", 'then' go"},
    {"cr_lf", "\"first\r\nsecond\"", "first\r\nsecond"},
    {"line_feed", "\"a\nb\"", "a\nb"},
    {"comma", "\"Lee, Ann\"", "Lee, Ann"},
    {"non_ascii", "Zoë 日本 “curly” 😀", "Zoë 日本 “curly” 😀"},
    {"empty", "", ""},
};

class CsvImportExportOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(CsvImportExportOnEngines);

} // namespace

TEST_P(CsvImportExportOnEngines, AwkwardValuesComeBackUnchanged)
{
    // Each value as a first name, a data field and the last data field, as the export writes
    // its file: the header, then CR LF before each member.
    QByteArray file = "EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,"
                      "data8,data9,data10";
    QList<QStringList> expected;
    int n = 0;
    for (const FileValue& value : FileValues) {
        const QByteArray address = "m" + QByteArray::number(++n) + "@example.com";
        file += "\r\n" + address + ',' + value.inFile + ",Lee," + value.inFile + ",,,,,,,,," +
                value.inFile;
        const QString stored = QString::fromUtf8(value.stored);
        expected << QStringList{QString::fromUtf8(address),
                                stored,
                                "Lee",
                                stored,
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                "",
                                stored};
    }
    TestData::list("people");
    const QString in = TransferFixture::writeFile("in.csv", file);
    CsvColumnMap columns;
    columns.firstLineIsHeader = true;
    EXPECT_EQ(CsvImportService::importCsv("people", in, columns).gained(), n);

    const QList<QStringList> members = TransferFixture::members("people");
    ASSERT_EQ(members.size(), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(members[i], expected[i]) << FileValues[i].name;
    // Empty fields are stored as empty texts, not as NULL.
    EXPECT_EQ(Connections_DB::gConnection()
                  .scalar("SELECT count(*) FROM Emails WHERE data5 IS NULL OR FirstName IS NULL")
                  .toLongLong(),
              0);

    const QString out = TransferFixture::scratch("out.csv");
    ExportService::exportList("people", out, ExportFormat::Csv);
    EXPECT_EQ(TransferFixture::readFile(out), file);
}
