// The PostgreSQL database's password: from the URL, from libpq's own sources, or typed once and
// stored protected in the application folder's settings; never shown.
#include "datastore/DatabasePassword.h"
#include "core/Error.h"
#include "core/PasswordVault.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/DatabaseLocation.h"
#include "support/PostgresTestServer.h"
#include "support/TestHome.h"

#include <QFile>
#include <QSettings>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace corvane;
using corvane::test::PostgresTestServer;
using corvane::test::TestHome;

namespace {

const QString Right = "r1ght pässword 'quoted'";
const QString Wrong = "wrong-guess-7";

// The URL with a password written into it.
QString withPassword(const QString& url, const QString& password)
{
    QUrl withIt(url);
    withIt.setPassword(password);
    return withIt.toString(QUrl::FullyEncoded);
}

QByteArray settingsText()
{
    QFile file(DatabaseLocation::settingsFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writePgpass(const QString& url, const QString& password)
{
    const QUrl target(url);
    QFile file(qEnvironmentVariable("PGPASSFILE"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("%1:%2:%3:%4:%5\n")
                   .arg(target.host())
                   .arg(target.port())
                   .arg(target.path().mid(1), target.userName(), password)
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // libpq ignores a readable one
}

// Changes the password the server expects of the password user.
void serverPassword(const QString& password)
{
    PostgresTestServer::execute(
        PostgresTestServer::instance().adminUrl(),
        QString("ALTER ROLE %1 PASSWORD '%2'")
            .arg(PostgresTestServer::passwordUser(), QString(password).replace("'", "''")));
}

// Opens the database of location as the program does; the Error it throws, if any.
std::optional<Error> openingFailure(const QString& location)
{
    Connections_DB::CloseDatabase();
    setenv("CORVANE_DATABASE", location.toUtf8().constData(), 1);
    try {
        Connections_DB::OpenDatabase();
        return std::nullopt;
    } catch (const Error& error) {
        return error;
    }
}

} // namespace

TEST(DatabasePassword, TypedOnceStoredProtectedAndUsedFromThenOn)
{
    const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
    const std::optional<Error> before = openingFailure(url);
    ASSERT_TRUE(before);
    EXPECT_TRUE(DatabasePassword::isPasswordError(*before));
    EXPECT_TRUE(before->description().contains("needs a password"))
        << before->fullText().toStdString();
    EXPECT_TRUE(before->description().contains(DatabaseLocation::serverDatabase(url)));

    DatabasePassword::checkAndStore(url, Right);
    const QByteArray stored = settingsText();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(Right.toUtf8()));
    EXPECT_FALSE(stored.contains("r1ght"));
    // Keyed by the database as people name it, in the vault's protected form.
    const QSettings settings(DatabaseLocation::settingsFile(), QSettings::IniFormat);
    const QString value =
        settings.value("database-passwords/" + DatabaseLocation::serverDatabase(url)).toString();
    EXPECT_TRUE(value.startsWith("enc:v1:")) << value.toStdString();
    EXPECT_EQ(DatabasePassword::stored(url), Right);
    // The same database named with a password in the URL finds the same entry.
    EXPECT_EQ(DatabasePassword::stored(withPassword(url, "other")), Right);

    EXPECT_FALSE(openingFailure(url));
    EXPECT_TRUE(Connections_DB::gConnection().isPostgres());
    EXPECT_EQ(Connections_DB::gConnection().scalar("SELECT count(*) FROM List_Names").toInt(), 0);

    DatabasePassword::forget(url);
    EXPECT_EQ(DatabasePassword::stored(url), "");
    EXPECT_TRUE(openingFailure(url));
}

TEST(DatabasePassword, RefusedPasswordIsNotStored)
{
    const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
    try {
        DatabasePassword::checkAndStore(url, Wrong);
        FAIL() << "a wrong password was taken";
    } catch (const Error& error) {
        EXPECT_TRUE(DatabasePassword::isPasswordError(error));
        EXPECT_TRUE(error.description().contains("refused the password"));
        EXPECT_TRUE(error.description().contains("password authentication failed"))
            << error.fullText().toStdString();
        EXPECT_FALSE(error.fullText().contains(Wrong));
    }
    EXPECT_EQ(DatabasePassword::stored(url), "");
    EXPECT_FALSE(settingsText().contains("database-passwords"));
    EXPECT_THROW(DatabasePassword::checkAndStore(url, ""), Error);
}

// Where the password comes from, first found first: the URL, libpq's ~/.pgpass, the stored one.
TEST(DatabasePassword, SourcesInOrder)
{
    struct Case
    {
        const char* name;
        std::optional<QString> inUrl, inPgpass, stored;
        std::optional<const char*> failure; // what the message says, or nullopt: it opens
    };
    const Case cases[] = {
        {"url", Right, {}, {}, {}},
        {"pgpass", {}, Right, {}, {}},
        {"stored", {}, {}, Right, {}},
        {"url over stored", Right, {}, Wrong, {}},
        {"stored after a wrong url", Wrong, {}, Right, {}},
        {"stored after a wrong pgpass", {}, Wrong, Right, {}},
        {"none", {}, {}, {}, "needs a password"},
        {"wrong url", Wrong, {}, {}, "refused the password"},
        {"wrong pgpass", {}, Wrong, {}, "refused the password"},
        {"wrong stored", {}, {}, Wrong, "refused the password"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome::end();
        TestHome::begin();
        const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
        if (c.stored) {
            // Stored while the server took it: the password was changed since.
            serverPassword(*c.stored);
            DatabasePassword::checkAndStore(url, *c.stored);
            serverPassword(Right);
        }
        if (c.inPgpass)
            writePgpass(url, *c.inPgpass);
        const QString location = c.inUrl ? withPassword(url, *c.inUrl) : url;
        const std::optional<Error> failure = openingFailure(location);
        if (!c.failure) {
            EXPECT_FALSE(failure) << failure->fullText().toStdString();
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_TRUE(DatabasePassword::isPasswordError(*failure));
        EXPECT_TRUE(failure->description().contains(*c.failure))
            << failure->fullText().toStdString();
        EXPECT_FALSE(failure->fullText().contains(Wrong)) << failure->fullText().toStdString();
        EXPECT_FALSE(failure->fullText().contains(Right)) << failure->fullText().toStdString();
    }
}

// A password in the URL never reaches a caption, a message or a log line.
TEST(DatabasePassword, UrlPasswordIsNeverShown)
{
    const QString urls[] = {
        "postgresql://team:s3cretpw@127.0.0.1:5433/corvane",
        "postgres://team:s3cretpw@127.0.0.1/corvane",
        "postgresql://team@127.0.0.1:5433/corvane?password=s3cretpw&sslmode=disable",
        "postgresql://team:s3cretpw@127.0.0.1:5433/corvane?password=s3cretpw",
    };
    for (const QString& url : urls) {
        SCOPED_TRACE(url.toStdString());
        for (const QString& shown :
             {DatabaseLocation::withoutPassword(url), DatabaseLocation::describe(url),
              DatabaseLocation::captionSuffix(url), DatabaseLocation::serverDatabase(url)}) {
            EXPECT_FALSE(shown.contains("s3cretpw")) << shown.toStdString();
        }
        EXPECT_TRUE(DatabaseLocation::serverDatabase(url).startsWith("team@127.0.0.1"));
    }
    EXPECT_EQ(DatabaseLocation::serverDatabase(urls[0]), "team@127.0.0.1:5433/corvane");
    EXPECT_EQ(DatabaseLocation::withoutPassword(urls[2]),
              "postgresql://team@127.0.0.1:5433/corvane?sslmode=disable");

    // A right password for a database that is not there: the failure names the database only.
    const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
    const QString missing = withPassword(url.section('/', 0, -2) + "/no_such_database", Right);
    const std::optional<Error> failure = openingFailure(missing);
    ASSERT_TRUE(failure);
    EXPECT_FALSE(DatabasePassword::isPasswordError(*failure));
    EXPECT_TRUE(failure->description().contains("no_such_database"));
    EXPECT_FALSE(failure->fullText().contains(Right)) << failure->fullText().toStdString();
}

// A stored value the vault can no longer read (another key) counts as none: asked for again.
TEST(DatabasePassword, UnreadableStoredPasswordIsAskedForAgain)
{
    const QString url = PostgresTestServer::instance().createPasswordDatabase(Right);
    DatabasePassword::checkAndStore(url, Right);
    QFile::remove(PasswordVault::keyFile());
    PasswordVault::protect("a new key");
    EXPECT_EQ(DatabasePassword::stored(url), "");
    const std::optional<Error> failure = openingFailure(url);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->description().contains("needs a password"))
        << failure->fullText().toStdString();
}
