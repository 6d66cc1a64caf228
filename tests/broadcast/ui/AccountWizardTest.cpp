/*
 * Works the delivery account wizard through its own boxes and buttons, then asks the account,
 * options, policy and plan services what was really stored. Stored settings have to be saved
 * before the wizard is opened, as its boxes are filled from them. ScriptedDialogs holds the texts
 * of the message boxes and supplies the answers, so no test waits for a user. Where saving is
 * refused, both the message and the store are checked. The last test turns to the account chooser,
 * which must follow the store by itself.
 */
#include "BroadcastUiSupport.h"
#include "broadcast/SendingPlan.h"
#include "broadcast/SendingPolicy.h"
#include "broadcast/ui/SendingPlanBox.h"
#include "broadcast/ui/SendingPolicyBox.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadDelEdit.h"
#include "core/PasswordVault.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

class AccountWizard : public testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test early, so a wizard left open there does not turn
    // up in the next test's openWindow() search.
    void TearDown() override { closeAllWindows(); }

    frmBroDelAcc* openWizard(frmBroDelAcc::Flow flow = frmBroDelAcc::Flow::CreateFromMenu)
    {
        // The wizard is still open when this returns: openModal() does not wait for it to close,
        // and the test goes on to drive it.
        auto* wizard = new frmBroDelAcc(flow);
        WindowToolbox::openModal(wizard);
        return wizard;
    }

    // Goes from page 1 to page 4 with authentication left as loaded. An ASSERT that fails here
    // leaves this helper, not the test that called it, so the test runs on with the wizard on the
    // wrong page.
    void fillAll(frmBroDelAcc* w, const QString& name)
    {
        w->txtName->setText(name);
        w->txtDesc->setText("desc");
        click(w->cmdNext);
        w->txtFrom->setText("from@example.com");
        w->txtReply->setText("reply@example.com");
        click(w->cmdNext2);
        w->txtSMTP->setText("smtp.example.com");
        click(w->cmdNext3);
        ASSERT_EQ(w->page(), 4);
    }
};

} // namespace

TEST_F(AccountWizard, PagesAdvanceOnlyWithTheirFieldsFilled)
{
    frmBroDelAcc* w = openWizard();
    EXPECT_EQ(w->windowTitle(), " Part 1 of 4 - Broadcast delivery account");
    // With the name filled, the description is the first empty box: it is the one the message asks
    // for and the one that gets the focus.
    w->txtName->setText("Acc");
    click(w->cmdNext);
    EXPECT_EQ(w->page(), 1);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please enter a description of this broadcast delivery account before you "
              "continue.");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Broadcast delivery account");
    // focusWidget() of the wizard itself answers even when the window is not the active one, which
    // hasFocus() would need.
    EXPECT_EQ(w->focusWidget(), w->txtDesc);
    w->txtDesc->setText("d");
    click(w->cmdNext);
    EXPECT_EQ(w->page(), 2);
    EXPECT_EQ(w->windowTitle(), " Part 2 of 4 - Broadcast delivery account");

    click(w->cmdNext2);
    EXPECT_EQ(w->page(), 2);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please enter the sender (From:) address before you continue.");
    EXPECT_EQ(w->focusWidget(), w->txtFrom);
    // A reply-to address is for those who want replies elsewhere: not needed.
    w->txtFrom->setText("a@b.example");
    click(w->cmdNext2);
    EXPECT_EQ(w->page(), 3);
    // Page 2 is passed a second time with the reply-to filled, as both cases must go through. The
    // text typed now is looked for again at the end of the test.
    click(w->cmdBack2);
    w->txtReply->setText("c@d.example");
    click(w->cmdNext2);
    EXPECT_EQ(w->page(), 3);

    EXPECT_FALSE(w->txtUser->isEnabled());
    w->chkAuthen->setChecked(true);
    EXPECT_TRUE(w->txtUser->isEnabled());
    EXPECT_TRUE(w->txtPass->isEnabled());
    w->txtSMTP->setText("smtp");
    // User name and password are both empty here and the name is asked for first. Once it holds
    // "u", the next click asks for the password, and the wizard stays on page 3 through both.
    click(w->cmdNext3);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Please enter the 'User Name'");
    EXPECT_EQ(ScriptedDialogs::get().lastTitle(), "Corvane");
    w->txtUser->setText("u");
    click(w->cmdNext3);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Please enter the 'Password'");
    EXPECT_EQ(w->page(), 3);
    w->chkAuthen->setChecked(false); // the login boxes are then not needed
    click(w->cmdNext3);
    EXPECT_EQ(w->page(), 4);
    EXPECT_EQ(w->windowTitle(), " Part 4 of 4 - Broadcast delivery account");

    // Each page has its own Back button, so the way from page 4 to page 1 takes three different
    // ones.
    click(w->cmdBack3);
    click(w->cmdBack2);
    click(w->cmdBack);
    EXPECT_EQ(w->page(), 1);
    EXPECT_EQ(w->txtReply->text(), "c@d.example"); // going back keeps everything typed
}

// Enter goes on to the next page from any box of a page, and saves on the last one.
TEST_F(AccountWizard, EnterGoesToTheNextPage)
{
    frmBroDelAcc* w = openWizard();
    const auto typeThenEnter = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        // Lets anything that Return has put in the event queue run before the caller reads the
        // page number.
        QCoreApplication::processEvents();
    };
    w->txtName->setFocus();
    QTest::keyClicks(w->txtName, "Keys");
    typeThenEnter(w->txtDesc, "typed only");
    ASSERT_EQ(w->page(), 2);
    // The reply-to box stays empty on this page, and Enter passes it just as the button does.
    typeThenEnter(w->txtFrom, "news@keys.example");
    ASSERT_EQ(w->page(), 3);
    typeThenEnter(w->txtSMTP, "smtp.keys.example");
    ASSERT_EQ(w->page(), 4);
    // The test sets no focus on page 4: Return goes to whatever widget holds it after the page
    // change, and must save from there.
    QTest::keyClick(w->focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Delivery account successfully created.");
    EXPECT_TRUE(AccountService::exists("Keys"));
}

TEST_F(AccountWizard, OptionBoxesFollowTheirRules)
{
    // All three ticks are stored as true, a mix the page does not show. The 500 is the delay, read
    // back from its box at the end.
    SendingOptionsService::save({25, 60, 3, 10, 500, {true, true, true}});
    frmBroDelAcc* w = openWizard();
    // A stored "no time delays" loads with the other two clear.
    EXPECT_TRUE(w->chkTimeDelay->isChecked());
    EXPECT_FALSE(w->chkBlockOp->isChecked());
    EXPECT_FALSE(w->chkDelayOp->isChecked());
    w->chkBlockOp->setChecked(true);
    EXPECT_FALSE(w->chkTimeDelay->isChecked());
    // The order matters: chkDelayOp is ticked before chkBlockOp is cleared, so one of the two
    // stays on and "no time delays" stays off. It comes back by itself when the last of the two is
    // cleared.
    w->chkDelayOp->setChecked(true);
    w->chkBlockOp->setChecked(false);
    EXPECT_FALSE(w->chkTimeDelay->isChecked());
    w->chkDelayOp->setChecked(false);
    EXPECT_TRUE(w->chkTimeDelay->isChecked());
    w->chkDelayOp->setChecked(true);
    // The rule the other way round: ticking "no time delays" clears the delay box.
    w->chkTimeDelay->setChecked(true);
    EXPECT_FALSE(w->chkDelayOp->isChecked());
    EXPECT_EQ(w->txtDelay->text(), "500");
}

// The sending policy sits on the options page: shown as stored, checked and saved by "OK".
TEST_F(AccountWizard, OptionsPageShowsAndSavesTheSendingPolicy)
{
    // Two connections, pauses of 5 and 10, and false for the refusal choice, which the combo shows
    // as its first entry, "Stop sending".
    SendingPolicyService::save({2, {5, 10}, false});
    frmBroDelAcc* w = openWizard();
    // The boxes are looked up by object name, so renaming one in the policy box makes the pointer
    // null and the ASSERT below stops the test.
    auto* connections = w->findChild<QSpinBox*>("spnConnections");
    auto* pauses = w->findChild<QLineEdit*>("txtRetryPauses");
    auto* onRefusal = w->findChild<QComboBox*>("cboOnRefusal");
    ASSERT_TRUE(connections && pauses && onRefusal);
    EXPECT_EQ(connections->value(), 2);
    EXPECT_EQ(connections->maximum(), 10);
    EXPECT_EQ(pauses->text(), "5,10");
    EXPECT_EQ(onRefusal->currentText(), "Stop sending");
    EXPECT_EQ(onRefusal->itemText(1), "Skip and suppress");

    fillAll(w, "Policy");
    // Two good changes go in with one bad one. "soon" is no number, so the whole save is held
    // back: no account, and the stored policy still has 2 connections, not 4.
    connections->setValue(4);
    pauses->setText("30, soon");
    onRefusal->setCurrentIndex(1);
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), SendingPolicyBox::invalidPausesMessage());
    EXPECT_FALSE(AccountService::exists("Policy"));
    EXPECT_EQ(SendingPolicyService::read(), (SendingPolicy{2, {5, 10}, false}));

    pauses->setText("1,2");
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Delivery account successfully created.");
    // The second combo entry, index 1, is stored as true.
    EXPECT_EQ(SendingPolicyService::read(), (SendingPolicy{4, {1, 2}, true}));
}

TEST_F(AccountWizard, CreateFromMainSavesAccountAndOptionsAndLeavesNoModeWord)
{
    frmBroDelAcc* w = openWizard();
    // Opened from the menu, the wizard ends with OK. The button that goes on to a message header
    // is off, the reverse of what the add-message flow gets.
    EXPECT_TRUE(w->cmdOK->isEnabled());
    EXPECT_FALSE(w->cmdNext4->isEnabled());
    fillAll(w, "Main");
    // These boxes belong to page 3 while page 4 is showing; setting them from code does not need
    // their page to be in front.
    w->chkAuthen->setChecked(true);
    w->txtUser->setText("login");
    w->txtPass->setText("pa55");
    w->txtDelay->setText("250");
    w->chkDelayOp->setChecked(true);
    w->txtSMTPPort->setText("port");
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Please enter whole numbers for the port, time-out, block, pause and delay.");
    // hasFocus() needs an active window. Where the test platform activates none, the application
    // has no focus widget at all, and that is accepted too.
    EXPECT_TRUE(w->txtSMTPPort->hasFocus() || QApplication::focusWidget() == nullptr);
    EXPECT_FALSE(AccountService::exists("Main"));

    w->txtSMTPPort->setText("587");
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Delivery account successfully created.");
    EXPECT_FALSE(openWindow<frmBroDelAcc>());
    const std::optional<DeliveryAccount> account = AccountService::find("Main");
    ASSERT_TRUE(account);
    // The stored form must be the protected one, while clearPassword() still gives back what was
    // typed.
    EXPECT_TRUE(PasswordVault::isProtected(account->storedPassword));
    EXPECT_EQ(account->clearPassword(), "pa55");
    const SendingOptions options = SendingOptionsService::read();
    EXPECT_EQ(options.port, 587);
    EXPECT_EQ(options.delay, 250);
    EXPECT_TRUE(options.ticks.delayOp);

    // A second creation under the same name in other letters is refused.
    frmBroDelAcc* again = openWizard();
    // The name passes page 1 and is refused at OK. The wizard then returns to page 1, where the
    // name can be changed, and the store still has one account.
    fillAll(again, "MAIN");
    click(again->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), AccountService::duplicateMessage());
    EXPECT_EQ(again->page(), 1);
    EXPECT_EQ(AccountService::accounts().size(), 1);
}

TEST_F(AccountWizard, ViewModeShowsTheAccountAndUpdatesIt)
{
    // The apostrophe in the name goes through create, find, update and delete, and through the
    // question asked before deleting.
    DeliveryAccount a = TestData::account("Bob's");
    a.authentication = true;
    a.userName = "bob";
    a.setPassword("hidden");
    ASSERT_EQ(AccountService::create(a), AccountService::SaveOutcome::Saved);

    auto* chooser = new frmBroadDelEdit;
    WindowToolbox::openModal(chooser);
    EXPECT_FALSE(chooser->cmdNext->isEnabled());
    chooser->lstName->setCurrentRow(0);
    click(chooser->cmdNext);
    frmBroDelAcc* w = openWindow<frmBroDelAcc>();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->viewMode());
    // The name is what the account is found by, so it cannot be edited while viewing.
    EXPECT_FALSE(w->txtName->isEnabled());
    EXPECT_EQ(w->txtName->text(), "Bob's");
    EXPECT_TRUE(w->chkAuthen->isChecked());
    EXPECT_TRUE(w->txtPass->isEnabled());
    EXPECT_EQ(w->txtPass->text(), "hidden");
    EXPECT_EQ(w->txtPass->echoMode(), QLineEdit::Password);

    // The password cannot be copied out of its box.
    QGuiApplication::clipboard()->setText("before");
    // Copying is tried through the slot and through the shortcut. The clipboard must still hold
    // the marker "before" after both.
    w->txtPass->selectAll();
    w->txtPass->copy();
    QTest::keySequence(w->txtPass, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_EQ(w->txtPass->contextMenuPolicy(), Qt::NoContextMenu);

    w->txtReply->setText("new@example.com");
    // The index counts from 0, so 3 is page 4. This goes straight there without the checks of the
    // Next buttons.
    w->pages->setCurrentIndex(3);
    click(w->cmdOK);
    EXPECT_EQ(ScriptedDialogs::get().lastText(), "Broadcast delivery account is updated.");
    // Saved, the wizard closes: it does not stay behind the message; the chooser stays.
    QApplication::processEvents();
    EXPECT_FALSE(openWindow<frmBroDelAcc>());
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(AccountService::find("Bob's")->reply, "new@example.com");
    // Changing the reply address must leave the stored password as it was.
    EXPECT_EQ(AccountService::find("Bob's")->clearPassword(), "hidden");
    for (const QString& text : shownTexts())
        EXPECT_FALSE(text.contains("hidden"));

    chooser->lstName->setCurrentRow(0);
    // The answer has to be lined up before the click, because the question comes up while the
    // click is being handled.
    ScriptedDialogs::get().answer(Dialogs::Answer::Yes);
    click(chooser->cmdDel);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "Do you wish to delete the broadcast delivery account \"Bob's\"?");
    EXPECT_FALSE(AccountService::exists("Bob's"));
    EXPECT_EQ(chooser->lstName->count(), 0);
}

// The sending plan's page: a new account takes the published limits of its server's provider,
// the user may change any figure, a wrong one keeps the wizard on the page, and "OK" stores the
// plan with the account; viewing the account shows it again.
TEST_F(AccountWizard, PlanPageTakesTheProvidersLimitsAndStoresThePlan)
{
    frmBroDelAcc* w = openWizard();
    w->txtName->setText("Office");
    w->txtDesc->setText("desc");
    click(w->cmdNext);
    w->txtFrom->setText("news@club.example");
    w->txtReply->setText("help@club.example");
    click(w->cmdNext2);
    w->txtSMTP->setText("smtp.office365.com");
    click(w->cmdNext3);
    // The plan page stands outside the four numbered parts, so its title carries no part number.
    click(w->cmdPlan);
    ASSERT_EQ(w->page(), 7);
    EXPECT_EQ(w->windowTitle(), " Sending plan - Broadcast delivery account");
    SendingPlanBox* box = w->planBox;
    // The preset was picked from the server name typed on page 3, and its figures are already in
    // the boxes.
    EXPECT_EQ(box->cboPreset->currentText(), "Microsoft 365");
    EXPECT_EQ(box->txtPerMinute->text(), "30");
    EXPECT_EQ(box->txtPerDay->text(), "10000");

    // Typed by keys, as a user would: QLineEdit sends textEdited for keys but not for setText().
    box->txtWindow->setFocus();
    QTest::keyClicks(box->txtWindow, "weekdays");
    click(w->cmdBack7);
    // "weekdays" is not a window of days and hours. After Back and OK the wizard must stand on
    // page 7, with nothing stored.
    click(w->cmdOK);
    EXPECT_EQ(w->page(), 7);
    EXPECT_EQ(ScriptedDialogs::get().lastText(),
              "The sending window takes days and hours, as Mon-Fri 08:00-18:00.");
    EXPECT_FALSE(AccountService::exists("Office"));

    // keyClicks() adds to the text already there, so the old value is cleared first, here and for
    // the daily figure.
    box->txtWindow->clear();
    QTest::keyClicks(box->txtWindow, "Mon-Fri 08:00-18:00");
    box->cboPlanZone->setCurrentText("Europe/Paris");
    box->txtPerDay->clear();
    QTest::keyClicks(box->txtPerDay, "2000");
    QTest::keyClicks(box->txtWarmupStart, "2027-02-01");
    click(w->cmdBack7);
    click(w->cmdOK);
    ASSERT_TRUE(AccountService::exists("Office"));
    const SendingPlan plan = SendingPlans::read("Office");
    // The preset's name stays although the user changed a figure: 30 a minute comes from the
    // preset, while 2000 a day replaces its 10000.
    EXPECT_EQ(plan.preset, "Microsoft 365");
    EXPECT_EQ(plan.perMinute, 30);
    EXPECT_EQ(plan.perDay, 2000);
    EXPECT_EQ(SendingPlans::windowText(plan), "Mon-Fri 08:00-18:00");
    EXPECT_EQ(plan.zone, "Europe/Paris");
    EXPECT_EQ(plan.warmupStart, QDate(2027, 2, 1));
    // A start date was typed but no steps, and the plan holds the default warm-up.
    EXPECT_EQ(plan.warmup, SendingPlans::defaultWarmup());
    closeAllWindows();

    // The entry carries just the account's name; the figures shown below have to come from the
    // store.
    BroadcastEntry entry;
    entry.deliveryAccount = "Office";
    auto* view = new frmBroDelAcc(frmBroDelAcc::Flow::View, entry);
    WindowToolbox::openModal(view);
    EXPECT_EQ(view->planBox->txtPerDay->text(), "2000");
    EXPECT_EQ(view->planBox->txtWindow->text(), "Mon-Fri 08:00-18:00");
    EXPECT_EQ(view->planBox->cboPlanZone->currentText(), "Europe/Paris");
}

// Not opened at all, the plan page still gives a new account its provider's limits.
TEST_F(AccountWizard, NewAccountOfAKnownProviderGetsItsLimits)
{
    frmBroDelAcc* w = openWizard();
    fillAll(w, "Plain");
    click(w->cmdOK);
    EXPECT_FALSE(SendingPlans::read("Plain").hasLimits()); // smtp.example.com: none known
    closeAllWindows();

    w = openWizard();
    w->txtName->setText("Mail");
    w->txtDesc->setText("desc");
    click(w->cmdNext);
    w->txtFrom->setText("news@club.example");
    w->txtReply->setText("help@club.example");
    click(w->cmdNext2);
    w->txtSMTP->setText("smtp.gmail.com");
    click(w->cmdNext3);
    click(w->cmdOK);
    const SendingPlan plan = SendingPlans::read("Mail");
    // The plan button was not pressed, yet the server name alone gives the preset and its 500 a
    // day.
    EXPECT_EQ(plan.preset, "Gmail");
    EXPECT_EQ(plan.perDay, 500);
}

// The account chooser follows the accounts wherever they change (another window, the command
// line's services): nobody has to reload it.
TEST_F(AccountWizard, TheChooserFollowsAccountsChangedElsewhere)
{
    TestData::storedAccount("First");
    auto* chooser = new frmBroadDelEdit;
    WindowToolbox::openModal(chooser);
    auto* names = chooser->findChild<QListWidget*>("lstName");
    ASSERT_TRUE(names);
    // Reads the list anew at each call and in row order, so the comparisons below check the order
    // as well.
    const auto shown = [names] {
        QStringList all;
        for (int row = 0; row < names->count(); ++row)
            all << names->item(row)->text();
        return all;
    };
    EXPECT_EQ(shown(), QStringList{"First"});
    // The test runs no event loop between the change and the check, so the chooser has to be up to
    // date when the service call returns.
    TestData::storedAccount("Second");
    EXPECT_EQ(shown(), QStringList({"First", "Second"}));
    AccountService::remove("First");
    EXPECT_EQ(shown(), QStringList{"Second"});
    chooser->close();
}
