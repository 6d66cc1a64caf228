// Two corvane-cli imports on one database at once, on each engine: the first is held between
// reading its file and merging the rows while the second runs from start to end.
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/TestHome.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

using namespace corvane;
using namespace corvane::test;

namespace {

// Checks that two imports that overlap on one database keep their rows apart, for each pairing of
// engine and format. The test prepares two lists and two files, lets go of its own connection, and
// starts the first program with an environment variable naming a pause file. That program reports
// its stop through a ".waiting" file and goes on when a ".go" file appears, so the overlap does
// not hang on timing. Afterwards the members of both lists and the staging tables are read back.
struct ImportCase
{
    const char* format;
    const char* fileName;
};

// GoogleTest finds this through the type's namespace and uses it to show the parameter in its
// messages.
void PrintTo(const ImportCase& importCase, std::ostream* out)
{
    *out << importCase.format;
}

// Every format on every engine.
class ConcurrentImport : public ::testing::TestWithParam<std::tuple<Engine, ImportCase>>
{
protected:
    // The engine has to be chosen before the test body opens the database.
    void SetUp() override { useEngine(std::get<0>(GetParam())); }
    const ImportCase& importCase() const { return std::get<1>(GetParam()); }
};

// The file is closed when the QFile goes out of scope, so the bytes are written out before a
// program is given the path.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TestHome::scratchFolder() + '/' + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Opens the database again because the test closed it before starting the programs. Joining the
// rows in a fixed order lets one comparison cover count, content and order.
QString addressesOf(const QString& list)
{
    Connections_DB::OpenDatabase();
    Statement rows = Connections_DB::gConnection().prepare(
        "SELECT EmailAdd FROM Emails WHERE List_ID=? ORDER BY rowid");
    rows.bindText(1, list);
    QStringList addresses;
    while (rows.step())
        addresses << rows.text(0);
    return addresses.join(' ');
}

TEST_P(ConcurrentImport, EachImportFillsItsOwnListAndLeavesNoRowsBehind)
{
    Connections_DB::OpenDatabase();
    ListCatalog::create("A", QString());
    ListCatalog::create("B", QString());
    const QString format = importCase().format;
    // Three rows here and two in the other file, so rows that ended up in the wrong import would
    // show in the printed counts too.
    const QString fileA = writeFile(QString("a") + importCase().fileName,
                                    "a1@a.example\r\na2@a.example\r\na3@a.example\r\n");
    const QString fileB =
        writeFile(QString("b") + importCase().fileName, "b1@b.example\r\nb2@b.example\r\n");
    Connections_DB::CloseDatabase();

    const QString pause = TestHome::scratchFolder() + "/pause";
    QProcess first;
    // Starts from a copy of the system environment, since the process gets exactly what is set
    // here. The variable goes only into that copy, so the second import does not inherit it and
    // does not pause.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("CORVANE_TEST_IMPORT_PAUSE", pause);
    first.setProcessEnvironment(environment);
    first.start(CORVANE_CLI_PATH,
                {"--home", TestHome::appFolder(), "import", "A", fileA, "--format", format});
    // Without this wait the second import might run before the first had read its file, and the
    // test would prove nothing.
    ASSERT_TRUE(waitForFile(pause + ".waiting", first))
        << first.readAllStandardError().toStdString();

    const CliRun second = runCli({"import", "B", fileB, "--format", format});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, "imported: 2\nskipped: 0\n");

    // Creating the file is the whole signal; nothing is written to it.
    QFile(pause + ".go").open(QIODevice::WriteOnly);
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(first.readAllStandardOutput()), "imported: 3\nskipped: 0\n");

    EXPECT_EQ(addressesOf("A"), "a1@a.example a2@a.example a3@a.example");
    EXPECT_EQ(addressesOf("B"), "b1@b.example b2@b.example");
    // The staging rows went with each import: nothing is left in the shared tables.
    Database& db = Connections_DB::gConnection();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM main.temp").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM main.ImportTemp").toInt(), 0);
}

// Two engines times two formats make four tests, with names such as Sqlite_text and Postgres_csv.
INSTANTIATE_TEST_SUITE_P(EnginesAndFormats, ConcurrentImport,
                         ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres),
                                            ::testing::Values(ImportCase{"text", ".txt"},
                                                              ImportCase{"csv", ".csv"})),
                         [](const auto& caseInfo) {
                             return std::string(std::get<0>(caseInfo.param) == Engine::Sqlite
                                                    ? "Sqlite_"
                                                    : "Postgres_") +
                                    std::get<1>(caseInfo.param).format;
                         });

} // namespace
