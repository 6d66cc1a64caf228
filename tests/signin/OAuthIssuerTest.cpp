// The issuers an account can sign in with: presets, any issuer's address, tenants.
#include "signin/OAuthIssuer.h"
#include "signin/OAuthDiscovery.h"
#include "support/OAuthTestServer.h"

#include "core/Error.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(OAuthIssuer, NormalizesWhatTheUserNamed)
{
    const struct
    {
        const char* named;
        const char* stored;
    } cases[] = {
        {"microsoft", "microsoft"},
        {"Microsoft", "microsoft"},
        {" GOOGLE ", "google"},
        {"https://id.example.org", "https://id.example.org"},
        {"https://id.example.org/realms/mail/", "https://id.example.org/realms/mail"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://localhost:9000/", "http://localhost:9000"},
        {"http://[::1]:9000", "http://[::1]:9000"},
        // Plain http to another computer would carry the tokens in clear.
        {"http://id.example.org", ""},
        {"http://10.0.0.1", ""},
        {"ftp://id.example.org", ""},
        {"https://user:pw@id.example.org", ""},
        {"https://id.example.org/?x=1", ""},
        {"yahoo", ""},
        {"", ""},
    };
    // The typed text is added to the failure message, so a failing row can be told from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(OAuthIssuer::normalized(QString::fromUtf8(c.named)), QString::fromUtf8(c.stored))
            << c.named;
}

TEST(OAuthIssuer, MicrosoftPresetUsesTheTenantAndThePurposesScope)
{
    // No tenant is set at first, and the addresses are then expected to contain "common" in its
    // place.
    OAuthGrant grant;
    grant.provider = OAuthIssuer::microsoft();
    grant.purpose = SignInPurpose::Sending;
    OAuthEndpoints e = OAuthIssuer::endpointsFor(grant);
    EXPECT_EQ(e.authorization.toString(),
              "https://login.microsoftonline.com/common/oauth2/v2.0/authorize");
    EXPECT_EQ(e.token.toString(), "https://login.microsoftonline.com/common/oauth2/v2.0/token");
    EXPECT_EQ(e.device.toString(),
              "https://login.microsoftonline.com/common/oauth2/v2.0/devicecode");
    // offline_access is the scope that makes Microsoft issue a refresh token, so it is expected
    // beside the mail scope for either purpose.
    EXPECT_EQ(e.scopes, QStringList({"https://outlook.office.com/SMTP.Send", "offline_access"}));

    // The same grant is used again with both fields changed: the tenant replaces "common" in the
    // path, and the purpose changes the mail scope from SMTP to IMAP.
    grant.tenant = "contoso.onmicrosoft.com";
    grant.purpose = SignInPurpose::Returns;
    e = OAuthIssuer::endpointsFor(grant);
    EXPECT_EQ(e.token.toString(),
              "https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/v2.0/token");
    EXPECT_EQ(e.scopes,
              QStringList({"https://outlook.office.com/IMAP.AccessAsUser.All", "offline_access"}));

    // A tenant cannot reach into another path of the issuer.
    grant.tenant = "common/../evil";
    EXPECT_THROW(OAuthIssuer::endpointsFor(grant), Error);
    EXPECT_FALSE(OAuthIssuer::tenantProblem("a/b").isEmpty());
    // tenantProblem returns an empty text for a tenant it accepts; a directory's GUID is as valid
    // as a domain name.
    EXPECT_TRUE(OAuthIssuer::tenantProblem("9188040d-6c67-4c5b-b112-36a304b66dad").isEmpty());
}

TEST(OAuthIssuer, GooglePresetAndTheMailServers)
{
    OAuthGrant grant;
    grant.provider = OAuthIssuer::google();
    const OAuthEndpoints e = OAuthIssuer::endpointsFor(grant);
    EXPECT_EQ(e.token.toString(), "https://oauth2.googleapis.com/token");
    EXPECT_EQ(e.scopes, QStringList({"https://mail.google.com/"}));

    const auto smtp = OAuthIssuer::mailServer("google", SignInPurpose::Sending);
    EXPECT_EQ(smtp.host, "smtp.gmail.com");
    // On port 587 the connection begins in plain text and is upgraded by STARTTLS, while on 993
    // TLS starts with the first byte. The port and the security must therefore change together.
    EXPECT_EQ(smtp.port, 587);
    EXPECT_EQ(smtp.security, ConnectionSecurity::StartTls);
    const auto imap = OAuthIssuer::mailServer("microsoft", SignInPurpose::Returns);
    EXPECT_EQ(imap.host, "outlook.office365.com");
    EXPECT_EQ(imap.port, 993);
    EXPECT_EQ(imap.security, ConnectionSecurity::Tls);
    // An issuer named by its address has no preset behind it, so the mail host and the display
    // name both come back empty.
    EXPECT_TRUE(
        OAuthIssuer::mailServer("https://id.example.org", SignInPurpose::Sending).host.isEmpty());
    EXPECT_EQ(OAuthIssuer::displayName("microsoft"), "Microsoft");
    EXPECT_EQ(OAuthIssuer::displayName("https://id.example.org"), "");
}

TEST(OAuthDiscovery, ReadsAnIssuersDocument)
{
    test::OAuthTestServer server;
    // An ASSERT ends the test here, so a server that did not start is reported with its own error
    // and not as a string of failed lookups.
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    OAuthGrant grant;
    // The grant is given the address with a slash at its end, and the issuer that comes back must
    // be without it.
    grant.provider = server.issuer() + "/";
    const OAuthEndpoints e = OAuthIssuer::endpointsFor(grant);
    EXPECT_EQ(e.issuer, server.issuer());
    EXPECT_EQ(e.authorization.toString(), server.issuer() + "/authorize");
    EXPECT_EQ(e.token.toString(), server.issuer() + "/token");
    EXPECT_EQ(e.device.toString(), server.issuer() + "/device");
    EXPECT_FALSE(e.scopes.isEmpty());
}

TEST(OAuthDiscovery, RefusesWhatDoesNotHoldUp)
{
    test::OAuthTestServer server;
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    // A document found under another address than the issuer it names is not that issuer's.
    const QString other = QString(server.issuer()).replace("127.0.0.1", "localhost");
    try {
        OAuthDiscovery::discover(other);
        // FAIL() records the failure and returns from the test; it does not throw, so the handler
        // below cannot hide it.
        FAIL() << "a document naming another issuer was used";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrorCode::SignInFailed);
        // The text is checked as well as the number, so a sign-in that failed for another reason
        // does not pass.
        EXPECT_TRUE(e.description().contains("another issuer")) << e.description().toStdString();
    }
    // Nothing is asked of an issuer whose address would carry the tokens in clear.
    EXPECT_THROW(OAuthDiscovery::discover("http://192.0.2.1"), Error);
    // No document there.
    EXPECT_THROW(OAuthDiscovery::discover(server.issuer() + "/nothing"), Error);
}
