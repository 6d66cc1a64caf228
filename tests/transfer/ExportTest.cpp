// Export: both layouts byte for byte, empty lists, stopping, and CSV a spreadsheet reads back.
#include "TransferFixture.h"

#include "support/DatabaseEngines.h"
#include "transfer/CsvImportService.h"
#include "transfer/ExportService.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Reads CSV the way spreadsheets do (quoted fields, doubled quotes, line ends inside quotes).
QList<QStringList> readLikeASpreadsheet(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // True while the position lies between enclosing quotes, where commas and line ends are
    // ordinary text.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // The pair has to be tested before the single quote, or the first half of "" would
            // close the field. The extra step of i passes over the second half.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << field;
            // Only CR followed by LF ends a row here; a CR or LF on its own falls through to the
            // field's text.
            field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // The last row has no line end to close it, so it is added after the loop. A text that did end
    // in CR LF would give one more row, holding a single empty field.
    row << field;
    rows << row;
    return rows;
}

// The first line of a CSV export with members, written without its line end because CR LF comes
// before each member.
const char* const CsvHeader =
    "EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,data8,data9,data10";

// These tests run once on each database engine.
class ExportOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(ExportOnEngines);

TEST_P(ExportOnEngines, TextLayoutEndsEveryLineWithCrLf)
{
    // The values bring a data field, outer spaces, a comma and quotes. The text layout leaves out
    // the data field, trims the spaces and writes the comma and quotes as they are, without
    // enclosing them.
    TestData::list("people", {{"a@b.co", "Ann", "Lee", "d1"},
                              {"  c@d.co  ", "", " Smith, Jr "},
                              {"e@f.co", "Say \"hi\""}});
    const QString path = TransferFixture::scratch("out.txt");

    const ExportResult result = ExportService::exportList("people", path, ExportFormat::Text);

    EXPECT_EQ(result.written, 3);
    EXPECT_FALSE(result.emptyList);
    EXPECT_EQ(TransferFixture::readFile(path), QByteArray("Email Address,First Name,Last Name\r\n"
                                                          "a@b.co,Ann,Lee\r\n"
                                                          "c@d.co,,Smith, Jr\r\n"
                                                          "e@f.co,Say \"hi\",\r\n"));
}

TEST_P(ExportOnEngines, CsvLayoutHasNoLineEndAfterTheLastLine)
{
    TestData::list("people", {{"a@b.co", "Ann", "Lee", "d1", "", "", "", "", "", "", "", "", "d10"},
                              {" c@d.co ", "Smith, Jr", "Say \"hi\""}});
    const QString path = TransferFixture::scratch("out.csv");

    ExportService::exportList("people", path, ExportFormat::Csv);

    // Each member line has thirteen fields and so twelve separators, even where the fields are
    // empty. The second member ends in ten commas, one before each of its ten empty data fields. A
    // value is enclosed only when it needs it, as with the comma and the quotes here.
    EXPECT_EQ(TransferFixture::readFile(path),
              QByteArray(CsvHeader) + "\r\n"
                                      "a@b.co,Ann,Lee,d1,,,,,,,,,d10\r\n"
                                      "c@d.co,\"Smith, Jr\",\"Say \"\"hi\"\"\",,,,,,,,,,");
}

TEST_P(ExportOnEngines, EmptyListGivesTheHeaderAloneOrAnEmptyCsvFile)
{
    TestData::list("nobody");
    const QString text = TransferFixture::scratch("out.txt");
    const QString csv = TransferFixture::scratch("out.csv");

    EXPECT_TRUE(ExportService::exportList("nobody", text, ExportFormat::Text).emptyList);
    EXPECT_TRUE(ExportService::exportList("nobody", csv, ExportFormat::Csv).emptyList);

    // The two layouts differ for an empty list: text still gets its header line, CSV gets no bytes
    // at all.
    EXPECT_EQ(TransferFixture::readFile(text),
              QByteArray("Email Address,First Name,Last Name\r\n"));
    // The file must be created even though nothing is written into it.
    EXPECT_TRUE(QFile::exists(csv));
    EXPECT_EQ(TransferFixture::readFile(csv), QByteArray());
}

TEST_P(ExportOnEngines, ValuesWithCommasQuotesAndLineBreaksRoundTripThroughASpreadsheetReader)
{
    // A lone quote and a lone comma are the hardest cases: the quote has to be written as four
    // quotes, two enclosing and two for the value, and the comma has to be enclosed.
    const QStringList tricky = {
        "x@y.zz", "Lee, Ann", "O'Brien \"Junior\"", "a\nb", "\"", ",", "Zoë ☃", "", "plain"};
    TestData::list("people", {tricky});
    const QString path = TransferFixture::scratch("out.csv");

    ExportService::exportList("people", path, ExportFormat::Csv);

    const QList<QStringList> rows =
        readLikeASpreadsheet(QString::fromUtf8(TransferFixture::readFile(path)));
    // The count also shows that the file has no line end after its last member, since the reader
    // would turn one into a third row.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].join(','), CsvHeader);
    EXPECT_EQ(rows[1], TransferFixture::row(tricky));
}

TEST_P(ExportOnEngines, WritesUtf8WithoutByteOrderMark)
{
    TestData::list("people", {{"z@y.zz", "Zoë"}});
    const QString path = TransferFixture::scratch("out.txt");
    ExportService::exportList("people", path, ExportFormat::Text);
    const QByteArray bytes = TransferFixture::readFile(path);
    // A byte-order mark would stand before the header text and make this fail.
    EXPECT_TRUE(bytes.startsWith("Email Address"));
    // C3 AB is the UTF-8 form of ë.
    EXPECT_TRUE(bytes.contains("z@y.zz,Zo\xC3\xAB,\r\n"));
}

TEST_P(ExportOnEngines, ReplacesAnExistingFile)
{
    TestData::list("people", {{"a@b.co"}});
    // The old content is far longer than the export, so any of it left behind would show after the
    // new last line.
    const QString path = TransferFixture::writeFile("out.csv", QByteArray(10000, 'x'));
    ExportService::exportList("people", path, ExportFormat::Csv);
    EXPECT_EQ(TransferFixture::readFile(path), QByteArray(CsvHeader) + "\r\na@b.co,,,,,,,,,,,,");
}

TEST_P(ExportOnEngines, StopKeepsTheLinesWritten)
{
    TestData::list("people", {{"a@b.co"}, {"c@d.co"}, {"e@f.co"}});
    const QString path = TransferFixture::scratch("out.txt");
    long long maximum = 0;
    QStringList seen;
    Progress progress;
    // The start callback receives the number of members, which is the upper end for the values
    // passed to step.
    progress.start = [&](long long value) { maximum = value; };
    progress.step = [&](long long value, const QString& text) {
        seen << QString::number(value) + ' ' + text;
        // The answer is true for member 1 and false for member 2, so step is not called for the
        // third. The line of member 2 is still in the file.
        return value < 2;
    };

    const ExportResult result =
        ExportService::exportList("people", path, ExportFormat::Text, progress);

    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(seen, QStringList({"1 a@b.co...", "2 c@d.co..."}));
    EXPECT_EQ(TransferFixture::readFile(path),
              QByteArray("Email Address,First Name,Last Name\r\na@b.co,,\r\nc@d.co,,\r\n"));
}

TEST_P(ExportOnEngines, CsvToADeviceEqualsTheFile)
{
    TestData::list("people", {{"a@b.co", "A, B"}, {"c@d.co"}});
    const QString path = TransferFixture::scratch("out.csv");
    ExportService::exportList("people", path, ExportFormat::Csv);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Writing to a device has to give the same bytes as exporting to a path, including the
    // enclosed "A, B".
    ExportService::writeCsv("people", buffer);
    EXPECT_EQ(buffer.data(), TransferFixture::readFile(path));
}

TEST_P(ExportOnEngines, CsvExportImportsBackIntoTheSameMembers)
{
    // The second member has gaps before the last name and before d2, so a lost empty field would
    // shift its values.
    const QList<QStringList> rows = {{"a@b.co", "Lee, Ann", "O'Brien", "d1"},
                                     {"c@d.co", "", "Smith", "", "d2"}};
    TestData::list("people", rows);
    TestData::list("copy");
    const QString path = TransferFixture::scratch("out.csv");
    ExportService::exportList("people", path, ExportFormat::Csv);
    CsvColumnMap columns;
    // The export starts with a header line, which must not be read as a row.
    columns.firstLineIsHeader = true;
    CsvImportService::importCsv("copy", path, columns);
    EXPECT_EQ(TransferFixture::members("copy"), TransferFixture::members("people"));
}

TEST_P(ExportOnEngines, FailsClearlyForAFolderThatDoesNotExist)
{
    TestData::list("people", {{"a@b.co"}});
    const QString path = TransferFixture::scratch("missing/out.csv");
    try {
        ExportService::exportList("people", path, ExportFormat::Csv);
        // Reached only when the export did not throw, so a silent success counts as a failure too.
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), 75);
        // The message has to name the path that could not be written.
        EXPECT_TRUE(error.description().contains(path)) << error.description().toStdString();
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_P(ExportOnEngines, FailsForAListThatDoesNotExist)
{
    // The other export tests set up a list first; this one has none to create and opens the
    // database itself.
    Connections_DB::OpenDatabase();
    const QString path = TransferFixture::scratch("out.csv");
    EXPECT_THROW(ExportService::exportList("nobody", path, ExportFormat::Csv), Error);
    // An unknown list must leave no file, unlike a list that exists but is empty, which gives an
    // empty one.
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
