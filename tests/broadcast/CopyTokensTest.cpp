// Signed tokens of copies: their form, that only a recorded copy of this database can be named
// by one, and that any change, a token of another use or of another database names nothing.
#include "broadcast/CopyTokens.h"
#include "BroadcastFixtures.h"
#include "datastore/DatabaseSecret.h"
#include "support/DatabaseEngines.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::BroadcastFixtures;

namespace {

class CopyTokensOnEngines : public corvane::test::EngineTest
{
protected:
    // A database of its own, on the same engine: a new file or a new PostgreSQL database.
    void useAnotherDatabase()
    {
        if (onPostgres()) {
            test::useEngine(test::Engine::Postgres);
            return;
        }
        Connections_DB::CloseDatabase();
        const QString file = Connections_DB::databaseFile();
        for (const char* ending : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(ending));
    }
};
CORVANE_ON_BOTH_ENGINES(CopyTokensOnEngines);

} // namespace

TEST_P(CopyTokensOnEngines, ATokenIsShortUrlSafeAndHidesTheAddress)
{
    BroadcastFixtures::db();
    CopyTokens tokens;
    const QString unsubscribe =
        tokens.token("Ann.Lee@example.org", "Winter sale", TokenKind::Unsubscribe);
    EXPECT_EQ(unsubscribe.size(), CopyTokens::Length);
    EXPECT_TRUE(CopyTokens::hasShape(unsubscribe));
    EXPECT_EQ(QString::fromLatin1(QUrl::toPercentEncoding(unsubscribe)), unsubscribe);
    EXPECT_EQ(unsubscribe, unsubscribe.toLower());
    EXPECT_FALSE(unsubscribe.contains("ann")) << unsubscribe.toStdString();
    // The same copy always gets the same token; letter case makes no difference.
    EXPECT_EQ(tokens.token("ann.lee@EXAMPLE.org", "winter SALE", TokenKind::Unsubscribe),
              unsubscribe);
    // Each use, member and group has a token of its own.
    EXPECT_NE(tokens.token("ann.lee@example.org", "Winter sale", TokenKind::ReturnPath),
              unsubscribe);
    EXPECT_NE(tokens.token("bob@example.org", "Winter sale", TokenKind::Unsubscribe), unsubscribe);
    EXPECT_NE(tokens.token("ann.lee@example.org", "Summer sale", TokenKind::Unsubscribe),
              unsubscribe);
}

TEST_P(CopyTokensOnEngines, OnlyAGenuineTokenOfARecordedCopyNamesIt)
{
    BroadcastFixtures::db();
    CopyTokens tokens;
    const QString token = tokens.token("ann@example.org", "Winter sale", TokenKind::Unsubscribe);
    EXPECT_FALSE(tokens.check(token, TokenKind::Unsubscribe)) << "not recorded yet";

    tokens.record("Ann@Example.org", "Winter sale");
    tokens.record("ann@example.org", "Winter sale"); // once per copy
    EXPECT_EQ(BroadcastFixtures::db().scalar("SELECT count(*) FROM CopyToken").toInt(), 1);
    const auto copy = tokens.check(token, TokenKind::Unsubscribe);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->address, "Ann@Example.org");
    EXPECT_EQ(copy->group, "Winter sale");
    EXPECT_TRUE(tokens.check(token.toUpper(), TokenKind::Unsubscribe)); // a mail system's case
    EXPECT_FALSE(tokens.check(token, TokenKind::ReturnPath));

    // Every single changed character makes the token worthless, so does every cut.
    for (int i = 0; i < token.size(); ++i) {
        QString changed = token;
        changed[i] = changed[i] == QLatin1Char('a') ? QLatin1Char('b') : QLatin1Char('a');
        EXPECT_FALSE(tokens.check(changed, TokenKind::Unsubscribe)) << i;
    }
    for (const QString& damaged : {token.left(31), token.left(16), token + "a", QString(),
                                   token.left(31) + "1", token.left(31) + "="})
        EXPECT_FALSE(tokens.check(damaged, TokenKind::Unsubscribe)) << damaged.toStdString();
}

TEST_P(CopyTokensOnEngines, ATokenOfAnotherDatabaseNamesNothing)
{
    QString token;
    {
        BroadcastFixtures::db();
        CopyTokens first;
        first.record("ann@example.org", "Winter sale");
        token = first.token("ann@example.org", "Winter sale", TokenKind::Unsubscribe);
    }
    useAnotherDatabase();
    BroadcastFixtures::db();
    CopyTokens second;
    second.record("ann@example.org", "Winter sale");
    EXPECT_FALSE(second.check(token, TokenKind::Unsubscribe));
    EXPECT_TRUE(second.check(second.token("ann@example.org", "Winter sale", TokenKind::Unsubscribe),
                             TokenKind::Unsubscribe));
}

TEST(CopyTokens, CandidatesAreTheWordsOfATokensForm)
{
    const QString token = "abcdefghijklmnopqrstuvwxyz234567";
    EXPECT_EQ(CopyTokens::candidatesIn("<bounce+" + token.toUpper() + "@shop.example>"),
              QStringList{token});
    EXPECT_EQ(CopyTokens::candidatesIn("<https://shop.example/u/" + token +
                                       "?x=1>, <mailto:leave+" + token + "@shop.example>"),
              QStringList{token});
    EXPECT_EQ(CopyTokens::candidatesIn("Unsubscribe " + token), QStringList{token});
    EXPECT_TRUE(CopyTokens::candidatesIn("x" + token + "@shop.example").isEmpty());
    EXPECT_TRUE(CopyTokens::candidatesIn(token.left(31) + "@shop.example").isEmpty());
}
