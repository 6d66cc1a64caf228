// The account wizard's sign-in with a provider: the buttons per issuer, the browser flow (the
// test plays the browser: it follows the authorization address with a real HTTP client to the
// wizard's loopback redirect), the signed-in address, "Sign out", and what "OK" stores.
#include "BroadcastUiSupport.h"
#include "broadcast/ui/SignInBox.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "core/PasswordVault.h"
#include "signin/OAuthGrantStore.h"
#include "support/EventWait.h"
#include "support/OAuthTestServer.h"
#include "support/ui/TestBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class AccountSignInWindow : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_issuer.isRunning()) << m_issuer.error().toStdString(); }
    void TearDown() override { closeAllWindows(); }

    // Works through key presses because setText would not emit textEdited, which Qt sends only for
    // changes made by the user.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    static void choose(QComboBox* box, const QString& data)
    {
        // findData returns -1 for unknown data, which would leave the box with nothing selected,
        // so the data must match an item exactly.
        box->setCurrentIndex(box->findData(data));
    }

    // A new account's wizard on its server page, signing in to the test issuer.
    frmBroDelAcc* toServerPage()
    {
        auto* w = new frmBroDelAcc(frmBroDelAcc::Flow::CreateFromMenu);
        WindowToolbox::openModal(w);
        retype(w->txtName, "Shop");
        retype(w->txtDesc, "news");
        click(w->cmdNext);
        retype(w->txtFrom, "news@shop.example");
        retype(w->txtReply, "help@shop.example");
        click(w->cmdNext2);
        retype(w->txtSMTP, "127.0.0.1");
        SignInBox* box = w->signInBox;
        // The choice comes before the typing: the issuer box is disabled for other providers, and
        // a disabled box takes no keys.
        choose(box->cboSignIn, "issuer");
        retype(box->txtIssuer, m_issuer.issuer());
        retype(box->txtClientId, m_issuer.client());
        retype(w->txtUser, "sender@example.test");
        return w;
    }

    OAuthTestServer m_issuer;
    TestBrowser m_browser;
};

} // namespace

TEST_F(AccountSignInWindow, ButtonNamesTheProviderAndThePasswordStepsAside)
{
    frmBroDelAcc* w = toServerPage();
    SignInBox* box = w->signInBox;
    // A freely typed issuer has no provider name to show, so the button keeps its general text.
    EXPECT_EQ(box->cmdSignIn->text(), "Sign in…");
    // The helper did not tick this box; choosing a sign-in did, and it turned the password box off
    // as well.
    EXPECT_TRUE(w->chkAuthen->isChecked());
    EXPECT_FALSE(w->txtPass->isEnabled());
    EXPECT_TRUE(box->txtIssuer->isEnabled());
    choose(box->cboSignIn, "microsoft");
    EXPECT_EQ(box->cmdSignIn->text(), "Sign in with Microsoft…");
    EXPECT_TRUE(box->txtTenant->isEnabled());
    EXPECT_FALSE(box->txtIssuer->isEnabled());
    choose(box->cboSignIn, "google");
    EXPECT_EQ(box->cmdSignIn->text(), "Sign in with Google…");
    // The empty value stands for signing in with a password, so the password box comes back and
    // the sign-in button goes off.
    choose(box->cboSignIn, "");
    EXPECT_FALSE(box->cmdSignIn->isEnabled());
    EXPECT_TRUE(w->txtPass->isEnabled());
}

TEST_F(AccountSignInWindow, SignsInInTheBrowserShowsWhoAndOkKeepsIt)
{
    frmBroDelAcc* w = toServerPage();
    SignInBox* box = w->signInBox;
    EXPECT_FALSE(box->cmdSignOut->isEnabled());
    retype(box->txtClientSecret, "app-secret");
    box->cmdSignIn->setFocus();
    QTest::keyClick(box->cmdSignIn, Qt::Key_Space);
    // The sign-in finishes through network replies that arrive in the event loop, so the test has
    // to keep events running until the label changes. Matching the start of the text keeps "Not
    // signed in" from passing.
    ASSERT_TRUE(waitForEvents([&] { return box->lblSignedIn->text().startsWith("Signed in"); }))
        << box->lblSignedIn->text().toStdString() << m_issuer.log().toStdString();
    EXPECT_EQ(box->lblSignedIn->text(), "Signed in as sender@example.test");
    ASSERT_EQ(m_browser.opened().size(), 1);
    const QUrl opened = m_browser.opened().first();
    // The query is cut off because it holds the parameters of this one request. The line below
    // looks there only for S256, the PKCE method that sends a hash of the verifier instead of the
    // verifier itself.
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery), m_issuer.issuer() + "/authorize");
    EXPECT_TRUE(opened.query().contains("code_challenge_method=S256"));
    EXPECT_TRUE(box->cmdSignOut->isEnabled());

    click(w->cmdNext3);
    ASSERT_EQ(w->page(), 4);
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Delivery account successfully created.");
    const std::optional<DeliveryAccount> account = AccountService::find("Shop");
    ASSERT_TRUE(account);
    // Authentication stays on without a stored password, since the grant takes its place.
    EXPECT_TRUE(account->authentication);
    EXPECT_TRUE(account->storedPassword.isEmpty());
    // Grants are looked up by account name and purpose, so sending and returns can be signed in
    // separately.
    const std::optional<OAuthGrant> grant = OAuthGrantStore::find("Shop", SignInPurpose::Sending);
    ASSERT_TRUE(grant);
    EXPECT_TRUE(grant->isSignedIn());
    EXPECT_EQ(grant->provider, m_issuer.issuer());
    // The application's secret is kept as passwords are.
    EXPECT_TRUE(PasswordVault::isProtected(grant->storedClientSecret));
    EXPECT_EQ(PasswordVault::unprotect(grant->storedClientSecret), "app-secret");

    // Shown again, the wizard shows who is signed in; "Sign out" forgets the tokens.
    BroadcastEntry entry;
    // The account name is enough for the View window to load the account and its sign-in.
    entry.deliveryAccount = "Shop";
    auto* view = new frmBroDelAcc(frmBroDelAcc::Flow::View, entry);
    WindowToolbox::openModal(view);
    EXPECT_EQ(view->signInBox->cboSignIn->currentData().toString(), "issuer");
    EXPECT_EQ(view->signInBox->lblSignedIn->text(), "Signed in as sender@example.test");
    click(view->signInBox->cmdSignOut);
    EXPECT_EQ(view->signInBox->lblSignedIn->text(), "Not signed in");
    // Signing out keeps the grant, which is still found here, but it no longer counts as signed
    // in.
    EXPECT_FALSE(OAuthGrantStore::find("Shop", SignInPurpose::Sending)->isSignedIn());
}

TEST_F(AccountSignInWindow, CancelledWizardDropsItsSignIn)
{
    frmBroDelAcc* w = toServerPage();
    click(w->signInBox->cmdSignIn);
    ASSERT_TRUE(
        waitForEvents([&] { return w->signInBox->lblSignedIn->text().startsWith("Signed in"); }));
    // The grant is stored as soon as the sign-in succeeds, before any OK. Cancel therefore has to
    // delete it, or it would stay behind for an account that was not created.
    ASSERT_TRUE(OAuthGrantStore::find("Shop", SignInPurpose::Sending));
    click(w->cmdCancel3);
    EXPECT_FALSE(AccountService::exists("Shop"));
    EXPECT_FALSE(OAuthGrantStore::find("Shop", SignInPurpose::Sending));
}

// The returns mailbox page signs in on its own, and its mailbox then keeps no password.
TEST_F(AccountSignInWindow, ReturnsMailboxSignsInOnItsOwn)
{
    frmBroDelAcc* w = toServerPage();
    choose(w->signInBox->cboSignIn, ""); // the outgoing server keeps its password
    // Choosing the issuer had turned authentication on, and the helper typed no password, so it is
    // turned off before leaving the page.
    w->chkAuthen->setChecked(false);
    click(w->cmdNext3);
    ASSERT_EQ(w->page(), 4);
    click(w->cmdReturns);
    ASSERT_EQ(w->page(), 6);
    // The sign-in choices of this page are unavailable until the returns mailbox is ticked.
    EXPECT_FALSE(w->returnsSignInBox->isEnabled());
    w->chkReturns->setChecked(true);
    retype(w->txtImapServer, "127.0.0.1");
    retype(w->txtImapUser, "sender@example.test");
    SignInBox* box = w->returnsSignInBox;
    choose(box->cboSignIn, "issuer");
    EXPECT_FALSE(w->txtImapPass->isEnabled());
    retype(box->txtIssuer, m_issuer.issuer());
    retype(box->txtClientId, m_issuer.client());
    click(box->cmdSignIn);
    ASSERT_TRUE(waitForEvents([&] { return box->lblSignedIn->text().startsWith("Signed in"); }))
        << box->lblSignedIn->text().toStdString();
    // OK is on page 4, from which the returns page was opened, so the test goes back first.
    click(w->cmdBack6);
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Delivery account successfully created.");
    const std::optional<ReturnsMailboxSettings> mailbox = ReturnsMailbox::read("Shop");
    ASSERT_TRUE(mailbox);
    EXPECT_TRUE(mailbox->clearPassword().isEmpty());
    // The sign-in made on this page is stored for Returns only. The issuer typed earlier on the
    // server page leaves no Sending grant, because no sign-in was made there.
    EXPECT_TRUE(OAuthGrantStore::find("Shop", SignInPurpose::Returns)->isSignedIn());
    EXPECT_FALSE(OAuthGrantStore::find("Shop", SignInPurpose::Sending));
}

// "Test connection" before the sign-in says to sign in, in the program's words.
TEST_F(AccountSignInWindow, TestConnectionBeforeSigningInSaysSo)
{
    frmBroDelAcc* w = toServerPage();
    click(w->signInBox->cmdSignIn);
    ASSERT_TRUE(
        waitForEvents([&] { return w->signInBox->lblSignedIn->text().startsWith("Signed in"); }));
    // Signing in and out again leaves the wizard with its provider settings but without usable
    // tokens, which is the state the connection test must report.
    click(w->signInBox->cmdSignOut);
    click(w->cmdTestConnection);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The sign-in for Shop has expired or was withdrawn. Sign in again.");
    // The pages must be usable again after the failed attempt, so that the user can sign in.
    EXPECT_TRUE(w->pages->isEnabled());
}

// Choosing a provider fills in its server where none is named yet, and keeps a named one.
TEST_F(AccountSignInWindow, ProviderFillsInItsServer)
{
    frmBroDelAcc* w = toServerPage();
    choose(w->signInBox->cboSignIn, "microsoft");
    EXPECT_EQ(w->txtSMTP->text(), "127.0.0.1"); // named by the user
    retype(w->txtSMTP, "");
    // Another provider is chosen on purpose: setting a combo box to the index it already has emits
    // no change signal, so choosing microsoft again would fill in nothing. Port and security are
    // filled in together with the server.
    choose(w->signInBox->cboSignIn, "google");
    EXPECT_EQ(w->txtSMTP->text(), "smtp.gmail.com");
    EXPECT_EQ(w->txtPort->text(), "587");
    EXPECT_EQ(ConnectionSecurity(w->cboSecurity->currentData().toInt()),
              ConnectionSecurity::StartTls);

    click(w->cmdNext3);
    click(w->cmdReturns);
    w->chkReturns->setChecked(true);
    // The returns page has an empty server box at this point, so the provider's IMAP server and
    // port are filled in, independently of Google on the sending page.
    choose(w->returnsSignInBox->cboSignIn, "microsoft");
    EXPECT_EQ(w->txtImapServer->text(), "outlook.office365.com");
    EXPECT_EQ(w->txtImapPort->text(), "993");
}
