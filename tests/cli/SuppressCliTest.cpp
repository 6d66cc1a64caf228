// corvane-cli suppress: the suppression list from the command line.
#include "support/CliRunner.h"
#include "support/DatabaseEngines.h"
#include "support/ScratchFiles.h"
#include "support/SendFixture.h"
#include "support/SmtpTestServer.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace corvane::test;

namespace {

// "suppress list" without its dates (they are today's).
QString listed()
{
    const CliRun run = runCli({"suppress", "list"});
    EXPECT_EQ(run.status, 0);
    // The pattern takes in the tab before the date and the newline after it, so the replacement
    // has to put the newline back or the entries would run together. A line whose date has another
    // form stays as it is and fails the caller's comparison.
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
    // Status 2 stands for a command line that is wrong in itself, such as an unknown reason;
    // status 1 for a well-formed command whose address or file cannot be used.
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
    // One case names a good address beside a bad one, so an empty list also shows that the good
    // one was not added on its own.
    EXPECT_EQ(listed(), "");
}

TEST(SuppressCli, ImportCountsTheNewAddresses)
{
    const QString path = scratchPath("unsubscribed.txt");
    // Three addresses, in both the named and the bare form, split by a newline and a comma. Ann
    // appears twice and Bob is suppressed before the import, so the count printed is 1.
    writeBytes(path, "Ann <ann@example.com>\nbob@example.com, ann@example.com\n");
    runCli({"suppress", "add", "bob@example.com"});
    const CliRun run = runCli({"suppress", "import", path});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "1\n");
    EXPECT_EQ(listed(), "ann@example.com\tmanual\nbob@example.com\tmanual\n");
}

// suppress add, then send: a member whose address differs from a suppressed one only in letter
// case gets no copy, whatever the script, on both engines (the member query compares the
// suppression key in SQL). Addresses that fold apart (Turkish dotless i and dotted capital I)
// are different addresses and are sent to.
class SuppressCliOnEngines : public EngineTest
{
};
CORVANE_ON_BOTH_ENGINES(SuppressCliOnEngines);

TEST_P(SuppressCliOnEngines, SendSkipsMembersSuppressedInAnotherCase)
{
    SmtpTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // Lower-casing alone would not pair all of these with the members below: the final ς of
    // σωκράτης matches a capital Σ, whose plain lower case is σ.
    const QStringList suppressed = {"jörg@example.de",  "straße@example.de", "σωκράτης@example.gr",
                                    "борис@example.ru", "ılgaz@example.tr",  "İSTANBUL@example.tr"};
    const CliRun add = runCli(QStringList{"suppress", "add"} + suppressed);
    ASSERT_EQ(add.status, 0) << add.err.toStdString();
    SendFixture::makeList("L", {{"JÖRG@example.de", "Jörg", "", ""},
                                {"STRAẞE@example.de", "Hans", "", ""},
                                {"carl@example.com", "Carl", "", ""},
                                {"ΣΩΚΡΆΤΗΣ@example.gr", "Sokrates", "", ""},
                                {"БОРИС@example.ru", "Boris", "", ""},
                                {"ILGAZ@example.tr", "Ilgaz", "", ""},
                                {"istanbul@example.tr", "Deniz", "", ""}});
    SendFixture::makeEntry("L", SendFixture::writeMessage("m.txt", "Hi <<FirstName>>"),
                           server.port());

    const CliRun run = runCli({"send", "Club", "L", "m.txt"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    // Seven members: four match a suppressed address, while carl, ILGAZ and istanbul remain.
    EXPECT_TRUE(run.out.endsWith("sent: 3\nskipped: 4\n")) << run.out.toStdString();
    for (const char* member :
         {"JÖRG@example.de", "STRAẞE@example.de", "ΣΩΚΡΆΤΗΣ@example.gr", "БОРИС@example.ru"}) {
        EXPECT_TRUE(run.out.contains("Skipped (suppressed): " + QString::fromUtf8(member)))
            << member << "\n"
            << run.out.toStdString();
    }
    QStringList received;
    for (const auto& message : server.messages())
        received << message.rcptTos;
    // The lists are compared in order, so the copies must also arrive in the order of the member
    // list.
    EXPECT_EQ(received,
              QStringList({"carl@example.com", "ILGAZ@example.tr", "istanbul@example.tr"}));
}
