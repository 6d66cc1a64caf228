// Files an import cannot take: a clear error, and the list exactly as before (on each engine:
// PostgreSQL's bulk load is abandoned half way).
#include "TransferFixture.h"

#include "support/DatabaseEngines.h"
#include "transfer/CsvImportService.h"
#include "transfer/ImportService.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <tuple>

using namespace corvane;
using namespace corvane::test;

namespace {

// One way for a file to be bad, with the error both imports must raise for it. The file is made by
// a function because the table is built before a test starts, when there is no scratch folder yet.
struct BadFile
{
    const char* name;
    std::function<QString()> makeFile; // returns the path to import
    long long error;
    const char* words; // part of the message
};

QString missingFile()
{
    return TransferFixture::scratch("nothing-here.csv");
}

QString folderInsteadOfFile()
{
    // The path exists and ends in .csv, so the import meets a folder (error 75), not a missing
    // file (error 53).
    QDir(TestHome::scratchFolder()).mkpath("folder.csv");
    return TransferFixture::scratch("folder.csv");
}

QString binaryFile()
{
    // The length is given because the bytes hold zeros: taken as a C string they would end after 8
    // of the 16.
    return TransferFixture::writeFile("image.csv", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
}

QString hugeLine()
{
    return TransferFixture::writeFile("huge.csv",
                                      "a@b.co\r\n" + QByteArray(3 * 1024 * 1024, 'x') + "\r\n");
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadFile;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const BadFile& file, std::ostream* out)
{
    *out << file.name;
}

class ImportRefuses : public ::testing::TestWithParam<std::tuple<Engine, BadFile>>
{
protected:
    void SetUp() override
    {
        // The engine is chosen first, so that the list and the row in temp are made in the
        // database under test.
        useEngine(std::get<0>(GetParam()));
        TestData::list("people", {{"keep@b.co", "Keep", "Me", "d1"}});
        Connections_DB::gConnection().exec("INSERT INTO temp(EmailAdd) VALUES('x@y.zz')");
    }
};

TEST_P(ImportRefuses, BothImportsWithAClearErrorAndLeaveTheListAlone)
{
    const BadFile& bad = std::get<1>(GetParam());
    const QString path = bad.makeFile();
    const QStringList before = TransferFixture::allMemberRows();
    for (const bool csv : {false, true}) {
        try {
            if (csv)
                CsvImportService::importCsv("people", path, CsvColumnMap{});
            else
                ImportService::importText("people", path);
            // Unlike FAIL(), this does not leave the test, so the CSV import still runs when the
            // text import raised no error.
            ADD_FAILURE() << bad.name << ": no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.number(), bad.error) << bad.name;
            EXPECT_TRUE(error.description().contains(bad.words))
                << error.description().toStdString();
        }
        EXPECT_EQ(TransferFixture::allMemberRows(), before) << bad.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ImportRefuses,
    ::testing::Combine(
        ::testing::Values(Engine::Sqlite, Engine::Postgres),
        ::testing::Values(BadFile{"missing", missingFile, 53, "File not found"},
                          BadFile{"folder", folderInsteadOfFile, 75, "cannot be read"},
                          BadFile{"binary", binaryFile, 321, "is not a text file"},
                          BadFile{"huge line", hugeLine, 321, "Line 2 of the file 'huge.csv'"})),
    [](const auto& caseInfo) {
        // Test names may hold only letters, digits and underscores: 'huge line' on SQLite becomes
        // Sqlite_huge_line.
        QString name = std::get<1>(caseInfo.param).name;
        return (std::get<0>(caseInfo.param) == Engine::Sqlite ? "Sqlite_" : "Postgres_") +
               name.replace(' ', '_').toStdString();
    });

// Failures half way through an import, once on each engine.
class BadInputOnEngines : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(BadInputOnEngines);

TEST(BadInput, AStrayQuoteDoesNotStopTheCsvImport)
{
    TestData::list("people", {{"keep@b.co"}});
    // The quote of line 2 is never closed: the field runs to the end of its line and the
    // following lines are members of their own.
    const QString path = TransferFixture::writeFile(
        "in.csv", "a@b.co,Ann\r\nc@d.co,\"Lee, Ann\r\ne@f.co,Eve\r\ng@h.co\r\n");
    const ImportResult result = CsvImportService::importCsv("people", path, CsvColumnMap{});
    EXPECT_EQ(result.gained(), 4);
    EXPECT_EQ(TransferFixture::members("people"),
              QList<QStringList>(
                  {TransferFixture::row({"keep@b.co"}), TransferFixture::row({"a@b.co", "Ann"}),
                   TransferFixture::row({"c@d.co", "Lee, Ann"}),
                   TransferFixture::row({"e@f.co", "Eve"}), TransferFixture::row({"g@h.co"})}));
}

TEST_P(BadInputOnEngines, FileThatVanishesWhileItIsReadChangesNothing)
{
    TestData::list("people", {{"keep@b.co"}});
    const QString path = TransferFixture::writeFile("in.txt", "a@b.co\r\nc@d.co\r\n");
    const QStringList before = TransferFixture::allMemberRows();
    Progress progress;
    // The progress callback runs in the middle of the import, which makes it the place to take the
    // file away.
    progress.step = [&](long long, const QString&) {
        QFile::remove(path);
        return true;
    };
    try {
        ImportService::importText("people", path, progress);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.number(), 57);
        EXPECT_TRUE(error.description().contains("vanished"));
    }
    EXPECT_EQ(TransferFixture::allMemberRows(), before);
}

TEST_P(BadInputOnEngines, FileThatShrinksWhileItIsReadChangesNothing)
{
    TestData::list("people");
    const QString path = TransferFixture::writeFile("in.csv", "a@b.co\r\nc@d.co\r\n");
    Progress progress;
    progress.step = [&](long long, const QString&) {
        // Three of the 16 bytes stay, 'a@b', which cuts the first address short; neither that
        // piece nor a whole address may reach the list.
        QFile::resize(path, 3);
        return true;
    };
    EXPECT_THROW(CsvImportService::importCsv("people", path, CsvColumnMap{}, progress), Error);
    EXPECT_TRUE(TransferFixture::addresses("people").isEmpty());
}

TEST_P(BadInputOnEngines, FailingMergeRollsBackAndLeavesTheListAlone)
{
    TestData::list("people", {{"keep@b.co"}});
    const QStringList before = TransferFixture::allMemberRows();
    // A trigger that refuses the new rows makes the last statement of the merge fail.
    refuseWrites("Emails", "INSERT", "refused", "NEW.EmailAdd='bad@b.co'");
    const QString path = TransferFixture::writeFile("in.txt", "ok@b.co bad@b.co\r\n");
    EXPECT_THROW(ImportService::importText("people", path), Error);
    EXPECT_EQ(TransferFixture::allMemberRows(), before);
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM ImportTemp").toInt(), 0);
}

TEST(BadInput, ColumnNumbersStartAtOne)
{
    TestData::list("people");
    CsvColumnMap columns;
    // Zero is an error, not a way to say that the file has no address column.
    columns.email = 0;
    EXPECT_THROW(
        CsvImportService::importCsv("people", TransferFixture::writeFile("a.csv", "x"), columns),
        Error);
}

TEST(BadInput, EmptyCsvFileImportsNothingAndSucceeds)
{
    TestData::list("people", {{"keep@b.co"}});
    // A file of zero bytes has no rows, which is a result of 0 gained and not an error.
    const ImportResult result = CsvImportService::importCsv(
        "people", TransferFixture::writeFile("e.csv", ""), CsvColumnMap{});
    EXPECT_EQ(result.gained(), 0);
    EXPECT_EQ(TransferFixture::addresses("people"), QStringList({"keep@b.co"}));
}

} // namespace
