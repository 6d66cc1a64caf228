// corvane-cli suppress: the suppression list from the command line.
#include "support/CliRunner.h"
#include "support/ScratchFiles.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace corvane::test;

namespace {

// "suppress list" without its dates (they are today's).
QString listed()
{
    const CliRun run = runCli({"suppress", "list"});
    EXPECT_EQ(run.status, 0);
    static const QRegularExpression date(QStringLiteral("\t\\d{4}-\\d\\d-\\d\\dT[0-9:]{8}\n"));
    return QString(run.out).replace(date, QStringLiteral("\n"));
}

} // namespace

TEST(SuppressCli, AddListRemoveWithoutRegardToCase)
{
    EXPECT_EQ(runCli({"suppress", "add", "b@example.com", "A@Example.com"}).status, 0);
    EXPECT_EQ(runCli({"suppress", "add", "a@example.com", "--reason", "complaint"}).status, 0);
    EXPECT_EQ(runCli({"suppress", "add", "c@example.com", "--reason", "unsubscribed"}).status, 0);
    EXPECT_EQ(listed(),
              "A@Example.com\tmanual\nb@example.com\tmanual\nc@example.com\tunsubscribed\n");
    EXPECT_EQ(runCli({"suppress", "remove", "a@EXAMPLE.com", "B@example.com"}).status, 0);
    EXPECT_EQ(listed(), "c@example.com\tunsubscribed\n");
}

TEST(SuppressCli, WrongUsageAndBadAddressesChangeNothing)
{
    struct Case
    {
        QStringList words;
        int status;
    };
    const Case cases[] = {
        {{"suppress"}, 2},
        {{"suppress", "drop", "a@example.com"}, 2},
        {{"suppress", "add"}, 2},
        {{"suppress", "add", "a@example.com", "--reason", "spam"}, 2},
        {{"suppress", "add", "a@example.com", "not an address"}, 1},
        {{"suppress", "import", scratchPath("missing.txt")}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runCli(c.words).status, c.status) << c.words.join(' ').toStdString();
    EXPECT_EQ(listed(), "");
}

TEST(SuppressCli, ImportCountsTheNewAddresses)
{
    const QString path = scratchPath("unsubscribed.txt");
    writeBytes(path, "Ann <ann@example.com>\nbob@example.com, ann@example.com\n");
    runCli({"suppress", "add", "bob@example.com"});
    const CliRun run = runCli({"suppress", "import", path});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "1\n");
    EXPECT_EQ(listed(), "ann@example.com\tmanual\nbob@example.com\tmanual\n");
}
