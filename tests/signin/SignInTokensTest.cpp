// The tokens of a sign-in: the device grant, renewal before expiry and after a refusal,
// rotation, a withdrawn grant, protection at rest.
#include "signin/SignInTokens.h"
#include "broadcast/AccountService.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "datastore/Database.h"
#include "datastore/Statement.h"
#include "signin/DeviceSignIn.h"
#include "signin/OAuthGrantStore.h"
#include "support/OAuthTestServer.h"
#include "support/TestData.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace corvane;
using test::OAuthTestServer;

namespace {

constexpr qint64 Start = 1'800'000'000'000; // the tests' clock starts here

// An account that signs in to the test issuer, signed in through the device grant.
class SignIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.error().toStdString();
        test::TestData::storedAccount("club");
        OAuthGrant grant;
        grant.account = "club";
        grant.provider = m_server.issuer();
        grant.clientId = m_server.client();
        OAuthGrantStore::saveSettings(grant);
    }

    QString signInByDevice(QList<qint64>* waits = nullptr)
    {
        QString shownCode;
        DeviceSignIn device(
            [&](const QString& uri, const QString& code) {
                EXPECT_TRUE(uri.startsWith(m_server.issuer()));
                shownCode = code;
            },
            [&](qint64 seconds) {
                if (waits)
                    waits->append(seconds);
                // The user enters the code while the program waits for its third poll.
                if (!waits || waits->size() == 3)
                    m_server.post("approve-device");
            },
            tokens());
        const QString who = device.run("club", SignInPurpose::Sending, "fallback@example.test");
        EXPECT_FALSE(shownCode.isEmpty());
        return who;
    }

    SignInTokens tokens() const
    {
        return SignInTokens([this] { return m_now; });
    }

    OAuthGrant grant() const { return *OAuthGrantStore::find("club", SignInPurpose::Sending); }

    OAuthTestServer m_server;
    qint64 m_now = Start;
};

} // namespace

TEST_F(SignIn, DeviceGrantPollsAtTheIssuersPaceAndKeepsTheTokens)
{
    ASSERT_TRUE(m_server.post("slow-down?count=1"));
    QList<qint64> waits;
    EXPECT_EQ(signInByDevice(&waits), "fallback@example.test");
    // The interval the issuer named, five seconds more after its slow_down, kept while the
    // sign-in is pending.
    EXPECT_EQ(waits, QList<qint64>({1, 6, 6}));
    EXPECT_TRUE(grant().isSignedIn());
    EXPECT_EQ(grant().subject, "fallback@example.test");
}

TEST_F(SignIn, AccessTokenIsKeptUntilShortlyBeforeItsEndThenRenewedWithTheRotatedToken)
{
    signInByDevice();
    const QString first = tokens().accessToken("club", SignInPurpose::Sending);
    EXPECT_FALSE(first.isEmpty());
    EXPECT_EQ(m_server.tokenRequests("refresh_token"), 0);

    // The issuer's tokens live an hour: with 61 seconds left it is still used...
    m_now += (3600 - 61) * 1000LL;
    EXPECT_EQ(tokens().accessToken("club", SignInPurpose::Sending), first);
    EXPECT_EQ(m_server.tokenRequests("refresh_token"), 0);
    // ...with 59 left a new one is fetched before a server can refuse it.
    m_now += 2000;
    const qint64 generation = grant().generation;
    const QString second = tokens().accessToken("club", SignInPurpose::Sending);
    EXPECT_NE(second, first);
    EXPECT_EQ(m_server.tokenRequests("refresh_token"), 1);
    EXPECT_EQ(grant().generation, generation + 1);

    // The rotated refresh token was kept: the next renewal works (the old one is spent).
    m_now += 3600 * 1000LL;
    const QString third = tokens().accessToken("club", SignInPurpose::Sending);
    EXPECT_NE(third, second);
    EXPECT_EQ(m_server.tokenRequests("refresh_token"), 2);
}

TEST_F(SignIn, RefusedTokenIsRenewedOnceEvenBeforeItsEnd)
{
    signInByDevice();
    const QString first = tokens().accessToken("club", SignInPurpose::Sending);
    ASSERT_TRUE(m_server.post("expire"));
    const QString renewed = tokens().renewAfterRefusal("club", SignInPurpose::Sending, first);
    EXPECT_NE(renewed, first);
    EXPECT_EQ(m_server.tokenRequests("refresh_token"), 1);
    // A refusal of a token already replaced (another program's connection) uses the newer one.
    EXPECT_EQ(tokens().renewAfterRefusal("club", SignInPurpose::Sending, first), renewed);
    EXPECT_EQ(m_server.tokenRequests("refresh_token"), 1);
}

TEST_F(SignIn, WithdrawnGrantSaysSignInAgain)
{
    signInByDevice();
    const QString first = tokens().accessToken("club", SignInPurpose::Sending);
    ASSERT_TRUE(m_server.post("withdraw"));
    try {
        tokens().renewAfterRefusal("club", SignInPurpose::Sending, first);
        FAIL() << "a withdrawn grant gave a token";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrorCode::SignInExpired);
        EXPECT_EQ(e.description(),
                  "The sign-in for club has expired or was withdrawn. Sign in again.");
    }
}

TEST_F(SignIn, AccountNotSignedInYetSaysSignIn)
{
    try {
        tokens().accessToken("club", SignInPurpose::Sending);
        FAIL() << "an account never signed in gave a token";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrorCode::SignInExpired);
    }
    EXPECT_EQ(m_server.tokenRequests("refresh_token"), 0);
}

TEST_F(SignIn, TokensAreNeverInTheDatabaseInClear)
{
    signInByDevice();
    m_now += 3600 * 1000LL; // a renewal too, so that the rotated token is written
    const QString access = tokens().accessToken("club", SignInPurpose::Sending);
    Statement row = Connections_DB::gConnection().prepare(
        "SELECT RefreshToken, AccessToken FROM OAuthGrant WHERE BroadAccount='club'");
    ASSERT_TRUE(row.step());
    EXPECT_TRUE(row.text(0).startsWith("enc:v1:"));
    EXPECT_TRUE(row.text(1).startsWith("enc:v1:"));
    Connections_DB::CloseDatabase();
    QByteArray bytes;
    for (const QString suffix : {"", "-wal"}) {
        QFile file(Connections_DB::databaseFile() + suffix);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll();
    }
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_FALSE(bytes.contains(access.toUtf8()));
}

TEST_F(SignIn, ChangingTheApplicationForgetsTheTokensAndRemovingTheAccountTheSignIn)
{
    signInByDevice();
    OAuthGrant changed = grant();
    OAuthGrantStore::saveSettings(changed); // the same application: kept
    EXPECT_TRUE(grant().isSignedIn());
    changed.clientId = "another-client";
    OAuthGrantStore::saveSettings(changed);
    EXPECT_FALSE(grant().isSignedIn());

    AccountService::remove("club");
    EXPECT_FALSE(OAuthGrantStore::find("club", SignInPurpose::Sending));
}
