// corvane-cli import and export, run as a separate program on the test's application folder.
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "lists/ListCatalog.h"
#include "support/DatabaseEngines.h"
#include "support/TestData.h"
#include "support/TestHome.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// What one finished run leaves behind. The two streams are kept apart so that a test can require
// one of them to be empty while it checks the other.
struct CliRun
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the program with "--home" and the test's application folder placed before the given words,
// and blocks until it ends. The test's own connection is still closed on return, so a test that
// looks into the tables afterwards calls OpenDatabase() first.
CliRun cli(const QStringList& words)
{
    // The program opens the database itself; let go of ours so both see the same file.
    Connections_DB::CloseDatabase();
    QProcess process;
    process.start(QStringLiteral(CORVANE_CLI_PATH),
                  QStringList{"--home", TestHome::appFolder()} + words);
    // The exit code and the output are complete only once the process has ended. A run longer than
    // 60 seconds is recorded as a failed expectation, but the function still goes on and returns
    // what it has.
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Gives the path of a file in the scratch folder and writes the file only when bytes are passed.
// Without them nothing on disk is touched, which suits output files and files that must be
// missing.
QString scratchFile(const QString& name, const QByteArray& bytes = {})
{
    const QString path = TestHome::scratchFolder() + '/' + name;
    // Null and empty differ here: the default argument is null and creates nothing, while "" would
    // create an empty file.
    if (!bytes.isNull()) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file object ends with this block, which flushes and closes it, so the bytes are on
        // disk before the program is started.
        file.write(bytes);
    }
    return path;
}

// Reads without text mode, so line ends are compared exactly as the program wrote them.
QByteArray contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// These tests run once on each database engine.
class TransferCliOnEngines : public corvane::test::EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(TransferCliOnEngines);

TEST_P(TransferCliOnEngines, ImportCsvWithColumnsAndHeaderPrintsWhatItImported)
{
    TestData::describedList("people", QString());
    const QString file = scratchFile("in.csv", "Last,Email,First\r\nLee,a@b.co,Ann\r\n"
                                               "\"Smith, Jr\",c@d.co,Bob\r\n");
    // Column numbers count from 1. The file has Last, Email, First, so the address is column 2,
    // the first name 3 and the last name 1; --header keeps the first line from being imported as a
    // member.
    const CliRun run = cli({"import", "people", file, "--format", "csv", "--email", "2", "--first",
                            "3", "--last", "1", "--header"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "imported: 2\nskipped: 0\n");

    const QString out = scratchFile("out.csv");
    const CliRun exported = cli({"export", "people", out, "--format", "csv"});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out, "");
    // The export has its own column order and always quotes what needs it: "Smith, Jr" holds the
    // separator and gets its quotes back. Ten empty data fields follow each last name, and the
    // last row has no line break after it.
    EXPECT_EQ(contents(out),
              "EmailAdd,FirstName,LastName,data1,data2,data3,data4,data5,data6,data7,data8,"
              "data9,data10\r\n"
              "a@b.co,Ann,Lee,,,,,,,,,,\r\n"
              "c@d.co,Bob,\"Smith, Jr\",,,,,,,,,,");
}

TEST_P(TransferCliOnEngines, ImportCsvDetectsSeparatorHeaderAndReportsSkippedRows)
{
    TestData::describedList("people", QString());
    // A spreadsheet's semicolon file in Windows-1252, with a header line.
    const QString file = scratchFile("in.csv", "E-mail;Vorname;Name\r\n"
                                               "p0@example.com;Ann;Zo\xEB\r\n"
                                               "not-an-address;Bob;Ray\r\n"
                                               "P0@example.com;Again;X\r\n"
                                               "p1@example.com;\"Lee; Jr\";Y\r\n");
    const CliRun run = cli({"import", "people", file, "--format", "csv"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "imported: 2\nskipped: 2\n3\tnot an address\n4\tduplicate\n");
    const CliRun members = cli({"members", "people"});
    // The line break in front ties the first row to the start of a line. The byte 0xEB arrives as
    // ë, and "Lee; Jr" stayed one field because it was quoted; it needs no quotes here, where
    // commas separate the fields.
    EXPECT_TRUE(members.out.contains(QString::fromUtf8("\r\np0@example.com,Ann,Zoë,,,,,,,,,,\r\n"
                                                       "p1@example.com,Lee; Jr,Y,,,,,,,,,,")))
        << members.out.toStdString();
}

TEST_P(TransferCliOnEngines, ImportCsvTakesSeparatorAndHeaderAsGiven)
{
    TestData::describedList("people", QString());
    const QString file = scratchFile("in.csv", "a@b.co|x,y\r\nc@d.co|z\r\n");
    struct Case
    {
        QStringList options;
        QString out;
    };
    // The file alone suggests a comma; told otherwise, the vertical bar splits it.
    const QList<Case> cases = {
        {{"--separator", "|", "--no-header"}, "imported: 2\nskipped: 0\n"},
        {{"--separator", "bar", "--header", "--name-columns"},
         "imported: 0\nskipped: 1\n2\tduplicate\n"},
    };
    for (const Case& c : cases) {
        const CliRun run =
            cli(QStringList{"import", "people", file, "--format", "csv"} + c.options);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.options.join(' ').toStdString();
    }
    const CliRun members = cli({"members", "people"});
    EXPECT_TRUE(members.out.contains("\r\na@b.co,\"x,y\",,,,,,,,,,,\r\nc@d.co,z,,,,,,,,,,,"))
        << members.out.toStdString();
    // The header has only two columns: no data column is named.
    Connections_DB::OpenDatabase();
    // The connection had to be opened again before this query, because each cli() call closes it.
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM ListColumnLabel").toInt(),
              0);
}

TEST_P(TransferCliOnEngines, ImportTextThenExportText)
{
    TestData::describedList("people", QString());
    const QString file = scratchFile("in.txt", "Ann <a@b.co>, c@d.co\r\nnothing\r\n");
    const CliRun run = cli({"import", "people", file, "--format", "text"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // One line may hold several addresses, and a line without any is not counted as skipped:
    // "nothing" leaves the second number at 0.
    EXPECT_EQ(run.out, "imported: 2\nskipped: 0\n");

    const QString out = scratchFile("out.txt");
    EXPECT_EQ(cli({"export", "people", out, "--format", "text"}).status, 0);
    EXPECT_EQ(contents(out), "Email Address,First Name,Last Name\r\na@b.co,,\r\nc@d.co,,\r\n");
}

TEST_P(TransferCliOnEngines, FailuresExitWithOneAndOneLine)
{
    TestData::describedList("people", QString());
    const QString file = scratchFile("in.txt", "a@b.co\r\n");
    struct Case
    {
        QStringList words;
        QString message;
    };
    // An unknown list gives the same message for import and export. The path of none.txt is only
    // built, never written, so that import meets a missing file.
    const QList<Case> cases = {
        {{"import", "nobody", file, "--format", "text"},
         "Error 3265: The list 'nobody' does not exist.\n"},
        {{"import", "people", scratchFile("none.txt"), "--format", "text"},
         "Error 53: File not found: '" + scratchFile("none.txt") + "'\n"},
        {{"export", "nobody", scratchFile("o.csv"), "--format", "csv"},
         "Error 3265: The list 'nobody' does not exist.\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = cli(c.words);
        EXPECT_EQ(run.status, 1) << c.words.join(' ').toStdString();
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
    }
    // The folders in this path were never created, so the file cannot be opened for writing. Only
    // the start of the message is compared.
    const CliRun unwritable =
        cli({"export", "people", scratchFile("no/such/folder.csv"), "--format", "csv"});
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_TRUE(unwritable.err.startsWith("Error 75: ")) << unwritable.err.toStdString();
}

TEST_P(TransferCliOnEngines, WrongUsageExitsWithTwo)
{
    TestData::describedList("people", QString());
    const QString file = scratchFile("in.txt", "a@b.co\r\n");
    // The list exists and the file holds a good address, so it is the words alone that are
    // refused. --header and --separator belong to CSV and are refused with text, column numbers
    // start at 1, and a word left over at the end is an error too.
    const QList<QStringList> wrong = {
        {"import", "people", file},
        {"import", "people", file, "--format", "xls"},
        {"import", "people", file, "--format", "text", "--header"},
        {"import", "people", file, "--format", "text", "--separator", ";"},
        {"import", "people", file, "--format", "csv", "--separator", ":"},
        {"import", "people", file, "--format", "csv", "--header", "--no-header"},
        {"import", "people", file, "--format", "csv", "--email", "0"},
        {"import", "people", file, "--format", "csv", "--email", "two"},
        {"import", "people"},
        {"export", "people", file, "--format", "csv", "extra"},
    };
    for (const QStringList& words : wrong) {
        const CliRun run = cli(words);
        EXPECT_EQ(run.status, 2) << words.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains("usage")) << run.err.toStdString();
    }
    // Nothing was imported by any of them.
    Connections_DB::OpenDatabase();
    EXPECT_EQ(ListCatalog::memberCount("people"), 0);
}

} // namespace
