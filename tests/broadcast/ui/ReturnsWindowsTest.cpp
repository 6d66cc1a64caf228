// The account wizard's deliverability and returns mailbox pages, and the window that processes
// a returns mailbox (a real Dovecot) from the Broadcast Manager.
#include "BroadcastUiSupport.h"
#include "broadcast/AccountDeliverability.h"
#include "broadcast/ReturnsMailbox.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadReturns.h"
#include "datastore/SuppressionList.h"
#include "support/DkimTestKeys.h"
#include "support/ImapTestServer.h"
#include "support/TestHome.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Drives the account wizard and the returns window by filling in widgets, clicking buttons and
// answering scripted dialogs, then compares the screen with what was stored. One test walks the
// wizard's deliverability and returns pages through refused and accepted input and reads both
// settings back. Another fills a real IMAP server with sample messages, processes them and checks
// the counts, the grid and the suppression list. The last opens the window from the manager's menu
// while no account has a mailbox. Windows opened on the way are closed after each test, so none is
// left for the next one to find.
class ReturnsWindows : public testing::Test
{
protected:
    void TearDown() override { closeAllWindows(); }

    // Fills in the three pages that come first, clicking Next after each, and returns the wizard
    // on page 4, from which the optional pages and OK can be reached. The page check is an EXPECT
    // because the fatal ASSERT macros only work in functions that return void, so a wizard stuck
    // on an earlier page is still returned.
    frmBroDelAcc* wizardAtLastPage(const QString& name)
    {
        auto* w = new frmBroDelAcc(frmBroDelAcc::Flow::CreateFromMenu);
        WindowToolbox::openModal(w);
        w->txtName->setText(name);
        w->txtDesc->setText("desc");
        click(w->cmdNext);
        w->txtFrom->setText("news@shop.example");
        w->txtReply->setText("help@shop.example");
        click(w->cmdNext2);
        w->txtSMTP->setText("smtp.shop.example");
        click(w->cmdNext3);
        EXPECT_EQ(w->page(), 4);
        return w;
    }
};

} // namespace

// Keys are judged at the moment they are chosen, while the returns page is judged only at OK. The
// test therefore expects a dialog straight after the short key, but lets wrong returns values
// stand until OK is clicked.
TEST_F(ReturnsWindows, TheWizardChecksTheDkimKeyWhenChosenAndStoresBothPages)
{
    const QString key = QDir(TestHome::scratchFolder()).filePath("dkim.pem");
    ASSERT_TRUE(DkimTestKeys::write(DkimTestKeys::Kind::Rsa2048, key));
    // The 1024-bit key is a well-formed file too, so its length is what sets it apart from the
    // 2048-bit key accepted below.
    const QString shortKey = QDir(TestHome::scratchFolder()).filePath("short.pem");
    ASSERT_TRUE(DkimTestKeys::write(DkimTestKeys::Kind::Rsa1024, shortKey));
    frmBroDelAcc* w = wizardAtLastPage("Shop");

    click(w->cmdDeliverability);
    EXPECT_EQ(w->page(), 5);
    w->txtUnsubMailto->setText("unsubscribe@shop.example");
    w->txtUnsubUrl->setText("https://shop.example/u?e=<<EmailAdd>>");
    QTest::keyClicks(w->txtPostalAddress, "Shop Ltd, 1 Market Street, Springfield");
    w->txtDkimDomain->setText("shop.example");
    w->txtDkimSelector->setText("news");
    ScriptedDialogs::get().choosePath(shortKey);
    click(w->cmdDkimKey);
    EXPECT_TRUE(ScriptedDialogs::get().lastText().contains("short.pem"))
        << ScriptedDialogs::get().lastText().toStdString();
    // Empties the record of dialogs, otherwise the message about short.pem would still be there
    // and the check that the good key brings up no dialog would fail.
    ScriptedDialogs::get().clear();
    ScriptedDialogs::get().choosePath(key);
    click(w->cmdDkimKey);
    EXPECT_TRUE(ScriptedDialogs::get().shown().isEmpty());
    // The record's name is built from the selector and the domain typed above: "news" and
    // "shop.example" give news._domainkey.shop.example. The public key follows "p=" and changes
    // with the key file, so only the fixed start is compared.
    const QString record = w->txtDkimRecord->toPlainText();
    EXPECT_TRUE(record.startsWith("news._domainkey.shop.example")) << record.toStdString();
    EXPECT_TRUE(record.contains("v=DKIM1; k=rsa; p=")) << record.toStdString();
    click(w->cmdBack5);

    click(w->cmdReturns);
    EXPECT_EQ(w->page(), 6);
    // The mailbox fields stay disabled until the check box is ticked, so the tick has to come
    // before the typing.
    EXPECT_FALSE(w->txtImapServer->isEnabled());
    w->chkReturns->setChecked(true);
    w->txtImapServer->setText("imap.shop.example");
    w->txtImapUser->setText("returns");
    w->txtImapPass->setText("imap secret");
    // The enum value is used as the row number, so the entries of the combo box must stay in the
    // order of AfterProcessing.
    w->cboAfter->setCurrentIndex(int(AfterProcessing::Move));
    EXPECT_TRUE(w->txtMoveFolder->isEnabled());
    // Going back first matters: the next check for page 6 then proves that OK itself turned to the
    // returns page.
    click(w->cmdBack6);
    // Moving needs a folder: OK shows the returns page with the reason, nothing stored.
    click(w->cmdOK);
    EXPECT_EQ(w->page(), 6);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Moving processed returns needs a folder to move them to.");
    EXPECT_FALSE(AccountService::exists("Shop"));
    // Clears the first reason for refusal, so that the next OK can only fail on the return path.
    w->txtMoveFolder->setText("Processed");
    // A return path that is not a plain address shows the returns page with the reason.
    w->txtReturnPath->setText("bounce me@shop.example");
    click(w->cmdBack6);
    click(w->cmdOK);
    EXPECT_EQ(w->page(), 6);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The return path 'bounce me@shop.example' is not an e-mail address.");
    EXPECT_FALSE(AccountService::exists("Shop"));
    w->txtReturnPath->setText("bounces@shop.example");
    click(w->cmdBack6);
    click(w->cmdOK);
    // Fatal, since everything below reads the settings of this account.
    ASSERT_TRUE(AccountService::exists("Shop"));

    const Deliverability stored = AccountDeliverability::read("Shop");
    EXPECT_EQ(stored.unsubscribeUrl, "https://shop.example/u?e=<<EmailAdd>>");
    EXPECT_EQ(stored.dkimKeyFile, key);
    EXPECT_EQ(stored.returnPath, "bounces@shop.example");
    EXPECT_EQ(stored.postalAddress, "Shop Ltd, 1 Market Street, Springfield");
    const auto mailbox = ReturnsMailbox::read("Shop");
    ASSERT_TRUE(mailbox);
    EXPECT_EQ(mailbox->server, "imap.shop.example");
    // No step above enters a port, so this is the default, the standard port for IMAP over TLS.
    EXPECT_EQ(mailbox->port, 993);
    EXPECT_EQ(mailbox->after, AfterProcessing::Move);
    EXPECT_EQ(mailbox->moveFolder, "Processed");
    // The password is stored in encrypted form behind a version prefix, and clearPassword() must
    // give back exactly what was typed.
    EXPECT_TRUE(mailbox->storedPassword.startsWith("enc:v1:"));
    EXPECT_EQ(mailbox->clearPassword(), "imap secret");
}

// Five messages go in and each is counted once: 2 hard, 0 soft, 1 delayed, 1 complaint, 0
// unmatched and 1 other make 5.
TEST_F(ReturnsWindows, TheReturnsWindowShowsCountsAndAddressesWithTheirLists)
{
    ImapTestServer::Options options;
    for (const char* name : {"dsn-with-original.eml", "auto-reply.eml", "arf-complaint.eml",
                             "delayed.eml", "plain-550.eml"})
        options.messages << QStringLiteral(CORVANE_TEST_DATA_DIR "/returns/") + name;
    ImapTestServer server(options);
    ASSERT_TRUE(server.isRunning()) << server.error().toStdString();
    server.trustCertificate();
    TestData::group("Winter sale");
    TestData::listOf("Customers", {"gone@example.net", "nobody@isp.example"});
    TestData::marksKeyedSince(
        QDateTime(QDate(2026, 12, 20), QTime(0, 0), Qt::UTC)); // copies sent before
    // The third recipient was sent a copy without being on the list Customers. With a sent copy
    // for each returned address, the unmatched count is expected to stay at 0.
    TestData::sent("Winter sale", "Customers", "news.txt",
                   {"gone@example.net", "nobody@isp.example", "complainer@yahoo.example"});
    TestData::storedAccount("Shop");
    // An account without a returns mailbox, there to prove that the window leaves it out: the
    // combo box must hold one entry, not two.
    TestData::storedAccount("No mailbox");
    ReturnsMailboxSettings settings;
    settings.server = server.host();
    settings.port = server.plainPort();
    settings.user = "returns";
    settings.setPassword("imap-secret");
    // Saved before the window is made, because the choice of accounts is checked as soon as it
    // opens.
    ReturnsMailbox::save("Shop", settings);

    auto* window = new frmBroadReturns;
    WindowToolbox::openModal(window);
    ASSERT_EQ(window->cboAccount->count(), 1);
    EXPECT_EQ(window->cboAccount->currentText(), "Shop");
    EXPECT_FALSE(window->lblNoAccount->isVisible());
    click(window->cmdProcess);

    EXPECT_EQ(window->lblHard->text(), "2");
    EXPECT_EQ(window->lblSoft->text(), "0");
    EXPECT_EQ(window->lblDelayed->text(), "1");
    EXPECT_EQ(window->lblComplaint->text(), "1");
    EXPECT_EQ(window->lblUnmatched->text(), "0");
    EXPECT_EQ(window->lblOther->text(), "1");
    // The rows equal the 2 hard, 1 delayed and 1 complaint results; the message counted as other
    // adds none.
    ASSERT_EQ(window->grdReturns->rowCount(), 4);
    EXPECT_EQ(window->grdReturns->item(0, 0)->text(), "Gone@Example.net");
    EXPECT_EQ(window->grdReturns->item(0, 1)->text(), "hard");
    EXPECT_EQ(window->grdReturns->item(0, 3)->text(), "Customers");
    EXPECT_EQ(window->grdReturns->item(0, 4)->text(), "Winter sale");
    // Equals the 2 hard returns plus the complaint; a delayed copy may still arrive and must not
    // block its address.
    EXPECT_EQ(SuppressionList::count(), 3);
}

TEST_F(ReturnsWindows, TheManagersOptionsMenuOpensTheReturnsWindow)
{
    frmBroadMgr manager;
    QAction* item = manager.findChild<QAction*>("mnuReturns");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Process returns (bounces and complaints)");
    EXPECT_TRUE(manager.hasHandler(item));
    item->trigger();
    frmBroadReturns* window = openWindow<frmBroadReturns>();
    ASSERT_NE(window, nullptr);
    // No account has a returns mailbox yet: nothing to process, and the window says why.
    EXPECT_FALSE(window->cmdProcess->isEnabled());
    EXPECT_EQ(window->cboAccount->count(), 0);
    QLabel* why = window->findChild<QLabel*>("lblNoAccount");
    ASSERT_NE(why, nullptr);
    EXPECT_TRUE(why->isVisible());
    EXPECT_TRUE(why->text().contains("returns mailbox"));
}
