// The delivery account wizard's address checks, the account's own port and security, and its
// "Test connection" button against real servers on 127.0.0.1.
#include "BroadcastUiSupport.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "support/SmtpTestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Types into the wizard with key events, so that whatever reacts to typing and focus runs as it
// does for a user. Helpers read and set the security by its enum value, which keeps the tests
// independent of the labels in the box.
class AccountConnectionWindow : public testing::Test
{
protected:
    void TearDown() override
    {
        closeAllWindows();
        // An environment variable belongs to the process and would outlive the test that needed
        // it, so it is cleared after each one; clearing it when it is not set does no harm.
        qunsetenv("CURL_CA_BUNDLE");
    }

    frmBroDelAcc* openWizard(frmBroDelAcc::Flow flow = frmBroDelAcc::Flow::CreateFromMenu)
    {
        auto* wizard = new frmBroDelAcc(flow);
        WindowToolbox::openModal(wizard);
        return wizard;
    }

    // Replaces a box's text the way a user does: select all, then type.
    static void retype(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        // Without emptying the box first, the new text would be added to the old. An empty text
        // therefore just clears the box, which the connection test uses for the server name.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }

    // Pages 1 and 2 typed in; the wizard shows page 3.
    void toPage3(frmBroDelAcc* w)
    {
        retype(w->txtName, "Shop");
        retype(w->txtDesc, "news");
        click(w->cmdNext);
        retype(w->txtFrom, "news@shop.example");
        retype(w->txtReply, "help@shop.example");
        click(w->cmdNext2);
        // A fatal assertion needs a function that returns void, and it leaves this helper only,
        // not the test that called it.
        ASSERT_EQ(w->page(), 3);
    }

    static ConnectionSecurity shownSecurity(frmBroDelAcc* w)
    {
        // The item data holds the enum value as an integer.
        return ConnectionSecurity(w->cboSecurity->currentData().toInt());
    }

    static void choose(frmBroDelAcc* w, ConnectionSecurity security)
    {
        // findData returns -1 for a security that is not offered, which would leave the box with
        // nothing selected.
        w->cboSecurity->setCurrentIndex(w->cboSecurity->findData(int(security)));
    }
};

} // namespace

TEST_F(AccountConnectionWindow, AWrongAddressIsNamedAndGetsTheFocus)
{
    frmBroDelAcc* w = openWizard();
    retype(w->txtName, "Shop");
    retype(w->txtDesc, "news");
    click(w->cmdNext);
    ASSERT_EQ(w->page(), 2);

    // The reply-to address is right here, so the sender must be the one that is named and focused.
    retype(w->txtFrom, "news-at-example");
    retype(w->txtReply, "help@shop.example");
    click(w->cmdNext2);
    EXPECT_EQ(w->page(), 2);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The sender (From:) address 'news-at-example' is not an e-mail address. Please "
              "enter one address, for example: newsletter@example.com");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Broadcast delivery account");
    EXPECT_EQ(w->focusWidget(), w->txtFrom);

    // Now the sender is right and the reply-to carries a display name. That form is common in mail
    // headers, but this box takes the bare address alone.
    retype(w->txtFrom, "news@shop.example");
    retype(w->txtReply, "Help <help@shop.example>");
    click(w->cmdNext2);
    EXPECT_EQ(w->page(), 2);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().startsWith(
        "The reply-to (Reply To:) address 'Help <help@shop.example>' is not an e-mail address."));
    EXPECT_EQ(w->focusWidget(), w->txtReply);

    // Blanks around an address are accepted and trimmed before storing, as the last check of this
    // test shows.
    retype(w->txtReply, " help@shop.example ");
    click(w->cmdNext2);
    EXPECT_EQ(w->page(), 3);
    // A server name is enough for page 3 while the port is empty and the login is not ticked.
    retype(w->txtSMTP, "smtp.shop.example");
    click(w->cmdNext3);
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Delivery account successfully created.");
    EXPECT_EQ(AccountService::find("Shop")->reply, "help@shop.example");
}

// The port typed chooses the security (465 TLS, others STARTTLS; none typed: automatic, on the
// global port); the choice is checked on leaving the page, stored, and shown again.
TEST_F(AccountConnectionWindow, PortAndSecurityAreCheckedStoredAndShown)
{
    frmBroDelAcc* w = openWizard();
    toPage3(w);
    EXPECT_EQ(w->txtPort->text(), "");
    EXPECT_EQ(shownSecurity(w), ConnectionSecurity::Automatic);
    retype(w->txtSMTP, "smtp.shop.example");
    retype(w->txtPort, "465");
    EXPECT_EQ(shownSecurity(w), ConnectionSecurity::Tls);
    // One Backspace for each digit of "465" empties the box, and the security falls back to
    // automatic with it.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w->txtPort, Qt::Key_Backspace);
    EXPECT_EQ(shownSecurity(w), ConnectionSecurity::Automatic);
    QTest::keyClicks(w->txtPort, "587");
    EXPECT_EQ(shownSecurity(w), ConnectionSecurity::StartTls);

    // The server name is not this computer, so an unencrypted connection is refused when the page
    // is left, and the focus goes to the box that has to change.
    choose(w, ConnectionSecurity::None);
    click(w->cmdNext3);
    EXPECT_EQ(w->page(), 3);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().contains("allowed only to a server on this "
                                                           "computer"));
    EXPECT_EQ(w->focusWidget(), w->cboSecurity);
    // 99999 is above the highest port, 65535. The security is acceptable again, so the refusal
    // must now point at the port box.
    retype(w->txtPort, "99999");
    choose(w, ConnectionSecurity::StartTls);
    click(w->cmdNext3);
    EXPECT_EQ(w->page(), 3);
    EXPECT_EQ(w->focusWidget(), w->txtPort);

    // Since typing a port chooses the security, the port is typed first and the security picked
    // afterwards. 2525 on its own would give STARTTLS, so finding TLS in the stored account proves
    // that the user's choice was kept and not worked out from the port.
    retype(w->txtPort, "2525");
    choose(w, ConnectionSecurity::Tls);
    click(w->cmdNext3);
    ASSERT_EQ(w->page(), 4);
    click(w->cmdOK);
    const std::optional<DeliveryAccount> stored = AccountService::find("Shop");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->port, 2525);
    EXPECT_EQ(stored->security, ConnectionSecurity::Tls);

    // The view flow finds the account through the name "Shop" in the entry. TLS must still be
    // shown next to 2525, so filling the port box on opening must not switch the security to
    // STARTTLS.
    auto* view =
        new frmBroDelAcc(frmBroDelAcc::Flow::View, TestData::entry("G", "L", "m.txt", "Shop"));
    WindowToolbox::openModal(view);
    EXPECT_EQ(view->txtPort->text(), "2525");
    EXPECT_EQ(shownSecurity(view), ConnectionSecurity::Tls);
}

// A security the user picked with the keys, or one stored with the account, is his: typing the
// port afterwards leaves it as it is (Automatic stays Automatic).
TEST_F(AccountConnectionWindow, ThePortNeverOverwritesTheSecurityTheUserChose)
{
    frmBroDelAcc* w = openWizard();
    toPage3(w);
    retype(w->txtSMTP, "smtp.shop.example");
    // Automatic picked by keys: down to TLS, back up to Automatic.
    w->cboSecurity->setFocus();
    QTest::keyClick(w->cboSecurity, Qt::Key_Down);
    QTest::keyClick(w->cboSecurity, Qt::Key_Up);
    ASSERT_EQ(shownSecurity(w), ConnectionSecurity::Automatic);
    retype(w->txtPort, "587");
    EXPECT_EQ(shownSecurity(w), ConnectionSecurity::Automatic);
    retype(w->txtPort, "465");
    EXPECT_EQ(shownSecurity(w), ConnectionSecurity::Automatic);
    click(w->cmdNext3);
    ASSERT_EQ(w->page(), 4);
    click(w->cmdOK);
    ASSERT_TRUE(AccountService::find("Shop"));
    EXPECT_EQ(AccountService::find("Shop")->security, ConnectionSecurity::Automatic);

    // The stored Automatic stays when the port is typed again in the account's window.
    auto* view =
        new frmBroDelAcc(frmBroDelAcc::Flow::View, TestData::entry("G", "L", "m.txt", "Shop"));
    WindowToolbox::openModal(view);
    view->pages->setCurrentIndex(2);
    retype(view->txtPort, "2525");
    EXPECT_EQ(shownSecurity(view), ConnectionSecurity::Automatic);
}

// "Test connection" tries the page's settings against the server and says which step worked
// and which failed; nothing is sent and nothing is stored.
TEST_F(AccountConnectionWindow, TestConnectionSaysWhatWorkedAndWhatFailed)
{
    SmtpTestServer::Options options;
    options.security = SmtpTestServer::Security::StartTls;
    options.user = "ann";
    options.password = "secret-a";
    SmtpTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    server.trustCertificate();

    frmBroDelAcc* w = openWizard();
    toPage3(w);
    retype(w->txtSMTP, "127.0.0.1");
    retype(w->txtPort, QString::number(server.port()));
    EXPECT_EQ(shownSecurity(w), ConnectionSecurity::StartTls);
    w->chkAuthen->setChecked(true);
    retype(w->txtUser, "ann");
    retype(w->txtPass, "secret-a");
    // The button answers the keyboard: Space on the focused button.
    w->cmdTestConnection->setFocus();
    QTest::keyClick(w->cmdTestConnection, Qt::Key_Space);
    QCoreApplication::processEvents();
    const ScriptedDialogs::Shown worked = ScriptedDialogs::get().shown().last();
    EXPECT_EQ(worked.icon, Dialogs::Icon::Information);
    EXPECT_TRUE(worked.text.startsWith("Connection: worked. Connected to 127.0.0.1 port"))
        << worked.text.toStdString();
    EXPECT_TRUE(worked.text.contains("TLS: worked. STARTTLS")) << worked.text.toStdString();
    EXPECT_TRUE(worked.text.contains("Login: worked. Logged in as ann."));
    EXPECT_TRUE(worked.text.endsWith("Nothing was sent."));

    retype(w->txtPass, "not-her-password");
    click(w->cmdTestConnection);
    const ScriptedDialogs::Shown refused = ScriptedDialogs::get().shown().last();
    EXPECT_EQ(refused.icon, Dialogs::Icon::Warning);
    EXPECT_TRUE(refused.text.contains("TLS: worked."));
    EXPECT_TRUE(refused.text.contains("Login: FAILED. 24 ESMTP Authentication failed. (535"))
        << refused.text.toStdString();
    EXPECT_FALSE(refused.text.contains("not-her-password"));

    choose(w, ConnectionSecurity::Tls); // the server waits for STARTTLS
    click(w->cmdTestConnection);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().contains("TLS: FAILED."))
        << ScriptedDialogs::get().lastText().toStdString();

    retype(w->txtPort, QString::number(SmtpTestServer::closedPort()));
    click(w->cmdTestConnection);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().startsWith(
        "Connection: FAILED. 9 Error connecting to the SMTP mail server."))
        << ScriptedDialogs::get().lastText().toStdString();
    EXPECT_TRUE(ScriptedDialogs::get().lastText().contains("Login: skipped. Not tried."));

    // Settings the page would refuse are not tried.
    retype(w->txtSMTP, "");
    click(w->cmdTestConnection);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please enter the name of the outgoing (SMTP) mail server before you continue.");

    EXPECT_EQ(w->page(), 3);
    EXPECT_TRUE(w->pages->isEnabled());
    EXPECT_TRUE(server.messages().isEmpty());
    EXPECT_FALSE(AccountService::exists("Shop"));
}
