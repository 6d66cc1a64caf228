// Separator, header line and encoding of CSV files from every spreadsheet, and what an import
// says it did.
#include "TransferFixture.h"

#include "support/DatabaseEngines.h"
#include "transfer/CsvDialect.h"
#include "transfer/CsvImportService.h"
#include "transfer/CsvPreview.h"
#include "transfer/ImportService.h"
#include "transfer/ImportSupport.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Sample lines with the dialect that detect() must find in them. The name becomes the last part of
// the test's name, so it may hold only letters, digits and underscores.
struct DialectCase
{
    const char* name;
    QStringList lines;
    char separator;
    bool header;
};

class CsvDialectDetection : public ::testing::TestWithParam<DialectCase>
{
};

TEST_P(CsvDialectDetection, FindsSeparatorAndHeader)
{
    const CsvDialect dialect = CsvDialect::detect(GetParam().lines);
    EXPECT_EQ(dialect.separator, GetParam().separator);
    EXPECT_EQ(dialect.hasHeader, GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CsvDialectDetection,
    ::testing::Values(
        DialectCase{"comma", {"a@b.co,Ann,Lee", "c@d.co,Bob,Ray"}, ',', false},
        DialectCase{"comma_header", {"Email,First", "a@b.co,Ann", "c@d.co,Bob"}, ',', true},
        DialectCase{"semicolon", {"p0@example.com;Ann;Zoë", "p1@example.com;Bob;Lee"}, ';', false},
        // Commas inside the values do not make it a comma file.
        DialectCase{"semicolon_with_commas",
                    {"Address;Name;Town", "a@b.co;Lee, Ann;Paris", "c@d.co;Ray;Oslo"},
                    ';',
                    true},
        // A separator inside quotes does not count.
        DialectCase{"quoted_semicolons",
                    {"a@b.co,\"x; y; z\",1", "c@d.co,\"p; q\",2", "e@f.co,r,3"},
                    ',',
                    false},
        DialectCase{"tab", {"E-mail\tName", "a@b.co\tAnn", "c@d.co\tBob"}, '\t', true},
        DialectCase{"bar", {"a@b.co|Ann|Lee", "", "c@d.co|Bob|Ray"}, '|', false},
        // One column: nothing splits it, the comma stays.
        DialectCase{"one_column", {"a@b.co", "c@d.co"}, ',', false},
        DialectCase{"one_column_header", {"Email", "a@b.co"}, ',', true},
        // Without any address the first line is not taken for a header.
        DialectCase{"no_addresses", {"x;y", "z;w"}, ';', false},
        DialectCase{"empty", {}, ',', false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CsvDialect, SeparatorNamesOnTheCommandLine)
{
    EXPECT_EQ(CsvDialect::parseSeparator(";"), ';');
    // Names are accepted with a capital letter, and the character itself works as well as its
    // name.
    EXPECT_EQ(CsvDialect::parseSeparator("Semicolon"), ';');
    EXPECT_EQ(CsvDialect::parseSeparator("tab"), '\t');
    EXPECT_EQ(CsvDialect::parseSeparator("\t"), '\t');
    EXPECT_EQ(CsvDialect::parseSeparator("|"), '|');
    EXPECT_EQ(CsvDialect::parseSeparator(","), ',');
    // An unknown or empty text gives no separator at all, rather than falling back to the comma.
    EXPECT_FALSE(CsvDialect::parseSeparator(":"));
    EXPECT_FALSE(CsvDialect::parseSeparator(""));
}

// Small files as spreadsheets save them: every one holds the same two members.
struct FileCase
{
    const char* file;
    const char* encoding;
    char separator;
    bool header;
};

class CsvFixtureFiles : public ::testing::TestWithParam<FileCase>
{
};

TEST_P(CsvFixtureFiles, AreDetectedAndImported)
{
    const QString path = QStringLiteral(CORVANE_TEST_DATA_DIR "/csv/") + GetParam().file;
    const CsvPreview preview = CsvPreview::read(path);
    EXPECT_EQ(preview.encoding(), GetParam().encoding);
    EXPECT_EQ(preview.dialect().separator, GetParam().separator);
    EXPECT_EQ(preview.dialect().hasHeader, GetParam().header);

    TestData::list("people");
    // Separator and header come from the preview, not from the table, so a wrong guess would also
    // spoil the import. The encoding is not handed over: importCsv() gets only the path and has to
    // find it out itself, which the ë of Zoë in the stored rows shows.
    CsvColumnMap columns;
    columns.separator = preview.dialect().separator;
    columns.firstLineIsHeader = preview.dialect().hasHeader;
    const ImportResult result = CsvImportService::importCsv("people", path, columns);

    EXPECT_EQ(result.imported, 2);
    EXPECT_TRUE(result.skipped.empty());
    // The second name holds a semicolon in the semicolon files and a comma in the others, so there
    // and in the comma file the separator occurs inside a value and must not split it.
    const QString second = GetParam().separator == ';' ? "Lee; Bob" : "Lee, Bob";
    EXPECT_EQ(TransferFixture::members("people"),
              QList<QStringList>(
                  {TransferFixture::row({"p0@example.com", "Ann", QString::fromUtf8("Zoë")}),
                   TransferFixture::row({"p1@example.com", second, "X"})}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvFixtureFiles,
    ::testing::Values(FileCase{"comma-header.csv", "UTF-8", ',', true},
                      FileCase{"semicolon-cp1252.csv", "Windows-1252", ';', false},
                      FileCase{"tab-utf16le-header.csv", "UTF-16", '\t', true},
                      FileCase{"bar-utf8bom.csv", "UTF-8", '|', false},
                      FileCase{"semicolon-utf16be-header.csv", "UTF-16", ';', true}),
    [](const auto& caseInfo) {
        std::string name = caseInfo.param.file;
        for (char& c : name) {
            // GoogleTest takes only letters, digits and underscores: comma-header.csv becomes
            // comma_header_csv. The cast is needed because isalnum() is undefined for negative
            // char values.
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

TEST(AddressFingerprints, MeetForAddressesTheDatabaseTakesForEqual)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool meet;
    };
    // The literals are split after \x9F and \x9E because a hex escape takes in the hex digits that
    // follow, and e and E are such digits. The sharp s takes two bytes in small and three in
    // capital form, so a comparison byte by byte or by length would miss the pair.
    const Case cases[] = {
        {"ann@example.com", "ANN@Example.COM", true},
        // Case pairs of other scripts, even of other lengths in UTF-8.
        {"zo\xC3\xAB@x.co", "ZO\xC3\x8B@x.co", true},
        {"stra\xC3\x9F"
         "e@x.co",
         "STRA\xE1\xBA\x9E"
         "E@x.co",
         true},
        {"ann@example.com", "ann@example.org", false},
        {"a@x.co", "b@x.co", false},
    };
    for (const Case& c : cases) {
        ImportSupport::AddressFingerprints fingerprints;
        fingerprints.add("other@x.co");
        fingerprints.add(c.a);
        fingerprints.add(c.b);
        EXPECT_EQ(fingerprints.mayRepeat(), c.meet) << c.a << " " << c.b;
    }
}

// The report of an import, once on each engine.
class ImportReportOnEngines : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ImportReportOnEngines);

TEST_P(ImportReportOnEngines, CsvSkipsInvalidAddressesAndDuplicatesWithTheirLines)
{
    TestData::list("people", {{"Old@B.co", "Old"}});
    TestData::list("other", {{"a@b.co"}});
    const QString path =
        TransferFixture::writeFile("in.csv", "Email;Name\r\n"               // 1: header
                                             "a@b.co;Ann\r\n"               // 2
                                             "p0@example.com,Ann,Zoe;x\r\n" // 3: not an address
                                             "\r\n"                         // 4: blank, passed over
                                             "old@b.co;Again\r\n"           // 5: the list has it
                                             ";No address\r\n"              // 6: not an address
                                             "c@d.co;\"two\r\nlines\"\r\n"  // 7-8
                                             "A@B.CO;Twice\r\n"             // 9: line 2 had it
                                             "e@f.co;Eve\r\n");             // 10
    CsvColumnMap columns;
    columns.separator = ';';
    columns.firstLineIsHeader = true;

    const ImportResult result = CsvImportService::importCsv("people", path, columns);

    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.gained(), 3);
    EXPECT_EQ(TransferFixture::addresses("people"),
              QStringList({"Old@B.co", "a@b.co", "c@d.co", "e@f.co"}));
    std::vector<std::pair<long long, SkipReason>> skipped;
    for (const SkippedRow& row : result.skipped)
        skipped.emplace_back(row.line, row.reason);
    EXPECT_EQ(skipped, (std::vector<std::pair<long long, SkipReason>>{{3, SkipReason::NotAnAddress},
                                                                      {5, SkipReason::Duplicate},
                                                                      {6, SkipReason::NotAnAddress},
                                                                      {9, SkipReason::Duplicate}}));
    EXPECT_EQ(result.summary(), "3 imported, 4 skipped");
    // The argument limits the lines listed: two of four are shown and the last text counts the
    // other two.
    EXPECT_EQ(result.skippedLines(2),
              QStringList({"Line 3: not an address", "Line 5: duplicate", "... and 2 more"}));
    // The other list is not looked at.
    EXPECT_EQ(TransferFixture::addresses("other"), QStringList({"a@b.co"}));
}

// Into a list without members the rows go straight in; a file that repeats an address there is
// read again through the staging table, and the repeat is skipped with its line, nothing of the
// first reading left behind.
TEST_P(ImportReportOnEngines, AnEmptyListGetsEachAddressOnceWithTheLinesSkipped)
{
    struct Case
    {
        const char* name;
        const char* file;
        QStringList stored;
        std::vector<std::pair<long long, SkipReason>> skipped;
    };
    const Case cases[] = {
        {"no repeats",
         "a@b.co,Ann\r\nnot an address,Bob\r\nc@d.co,\"Cy\r\nRo\"\r\ne@f.co,Eve\r\n",
         {"a@b.co", "c@d.co", "e@f.co"},
         {{2, SkipReason::NotAnAddress}}},
        {"a repeat in another case",
         "a@b.co,Ann\r\nc@d.co,Cy\r\nA@B.CO,Again\r\ne@f.co,Eve\r\n",
         {"a@b.co", "c@d.co", "e@f.co"},
         {{3, SkipReason::Duplicate}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A list of its own for each case, empty1 and empty2, because rows left by the case before
        // would make it a list with members.
        const QString list = QStringLiteral("empty%1").arg(++n);
        TestData::list(list, {});
        const QString path = TransferFixture::writeFile(list + ".csv", c.file);
        const ImportResult result = CsvImportService::importCsv(list, path, CsvColumnMap());
        EXPECT_EQ(result.imported, c.stored.size());
        EXPECT_EQ(result.membersAfter, c.stored.size());
        EXPECT_EQ(TransferFixture::addresses(list), c.stored);
        std::vector<std::pair<long long, SkipReason>> skipped;
        for (const SkippedRow& row : result.skipped)
            skipped.emplace_back(row.line, row.reason);
        EXPECT_EQ(skipped, c.skipped);
    }
    // Three members in each of the two lists; a row left over from a first reading would make it
    // more.
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM Emails").toInt(), 6);
}

TEST_P(ImportReportOnEngines, AFileImportedAgainIsSkippedWholeAsDuplicates)
{
    // More repeats than are removed one by one, and a few rows new to the list.
    TestData::list("people");
    QByteArray first;
    for (int i = 1; i <= 1100; ++i)
        first += QStringLiteral("m%1@example.com\r\n").arg(i).toUtf8();
    // The file has 1102 lines: 1100 known addresses, one new one and the same one again with
    // capitals.
    const QByteArray second = first + "new@example.com\r\nNEW@example.com\r\n";
    CsvImportService::importCsv("people", TransferFixture::writeFile("a.csv", first),
                                CsvColumnMap{});

    const ImportResult result = CsvImportService::importCsv(
        "people", TransferFixture::writeFile("b.csv", second), CsvColumnMap{});

    EXPECT_EQ(result.imported, 1);
    ASSERT_EQ(result.skipped.size(), 1101u);
    EXPECT_EQ(result.skipped.front().line, 1);
    EXPECT_EQ(result.skipped.back().line, 1102);
    const QStringList addresses = TransferFixture::addresses("people");
    ASSERT_EQ(addresses.size(), 1101);
    EXPECT_EQ(addresses.last(), "new@example.com");
}

TEST_P(ImportReportOnEngines, SemicolonLineReadWithCommasIsNeverStored)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", "p0@example.com;Ann;Zo\xC3\xAB\r\n");
    const ImportResult result = CsvImportService::importCsv("people", path, CsvColumnMap{});
    EXPECT_EQ(result.imported, 0);
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].reason, SkipReason::NotAnAddress);
    EXPECT_TRUE(TransferFixture::addresses("people").isEmpty());
}

TEST_P(ImportReportOnEngines, TextImportReportsDuplicatesAndJoinedAddresses)
{
    TestData::list("people", {{"old@b.co"}});
    const QString path = TransferFixture::writeFile(
        "in.txt", "old@b.co and new@b.co\r\nNEW@b.co\r\nx@y.co;z@w.co\r\n");
    const ImportResult result = ImportService::importText("people", path);
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(TransferFixture::addresses("people"), QStringList({"old@b.co", "new@b.co"}));
    std::vector<std::pair<long long, SkipReason>> skipped;
    for (const SkippedRow& row : result.skipped)
        skipped.emplace_back(row.line, row.reason);
    EXPECT_EQ(skipped,
              (std::vector<std::pair<long long, SkipReason>>{{1, SkipReason::Duplicate},
                                                             {2, SkipReason::Duplicate},
                                                             {3, SkipReason::NotAnAddress}}));
}

} // namespace
