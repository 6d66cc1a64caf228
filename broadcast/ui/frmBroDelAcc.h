#pragma once

#include "broadcast/AccountDeliverability.h"
#include "broadcast/AccountService.h"
#include "broadcast/AccountWizardRules.h"
#include "broadcast/EntryService.h"
#include "broadcast/ReturnsMailbox.h"
#include "broadcast/SendingOptions.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace corvane {

class SendingPlanBox;
class SendingPolicyBox;
class SignInBox;

/// The four-page delivery account wizard: creates an account, or shows and updates one (view
/// flow); its last page holds the global sending options, which every "OK" saves. In the
/// replace flow the new account goes to the entry in hand. Two optional pages, opened from the
/// last one, hold the account's deliverability (unsubscribe addresses, text alternative, DKIM
/// signing, whose key is checked when chosen and whose DNS record is shown) and its returns
/// mailbox; "OK" stores them with the account.
class frmBroDelAcc : public QDialog
{
    Q_OBJECT
public:
    /// Who opened the wizard, and so what its last steps do.
    enum class Flow {
        CreateFromMenu, ///< "Create broadcast delivery account" of a menu
        CreateForGroup, ///< "Next >>" of the create-group window
        View,           ///< shows the entry's account (deliveryAccount) and updates it
        AddMessage,     ///< page 4 offers "Next >>" on to the message header instead of "OK"
        ReplaceAccount, ///< the new account replaces the deleted one of the entry in hand
    };

    /// entry is the entry in hand: its account in the view flow, the message being added in
    /// the add-message flow, the entry whose account is replaced in the replace flow.
    explicit frmBroDelAcc(Flow flow, const BroadcastEntry& entry = {}, QWidget* parent = nullptr);

    /// The page shown: 1 to 4, 5 the deliverability page, 6 the returns mailbox page, 7 the
    /// sending plan.
    int page() const;
    bool viewMode() const { return m_flow == Flow::View; }
    Flow flow() const { return m_flow; }

    QStackedWidget* pages = nullptr;
    // Page 1
    QLineEdit* txtName = nullptr;
    QLineEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;
    // Page 2
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtReply = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdCancel2 = nullptr;
    QPushButton* cmdNext2 = nullptr;
    // Page 3
    QLineEdit* txtSMTP = nullptr;
    /// The account's own port (empty: the global port of page 4) and security.
    QLineEdit* txtPort = nullptr;
    QComboBox* cboSecurity = nullptr;
    QCheckBox* chkAuthen = nullptr;
    QLineEdit* txtUser = nullptr;
    QLineEdit* txtPass = nullptr;
    /// Password or a provider's sign-in (OAuth 2.0) for the login.
    SignInBox* signInBox = nullptr;
    /// Connects, starts TLS and logs in with the page's settings; sends nothing.
    QPushButton* cmdTestConnection = nullptr;
    QPushButton* cmdBack2 = nullptr;
    QPushButton* cmdCancel3 = nullptr;
    QPushButton* cmdNext3 = nullptr;
    // Page 4
    QLineEdit* txtSMTPPort = nullptr;
    QLineEdit* txtTimeOut = nullptr;
    QLineEdit* txtBlock = nullptr;
    QLineEdit* txtBlockSecs = nullptr;
    QLineEdit* txtDelay = nullptr;
    QCheckBox* chkBlockOp = nullptr;
    QCheckBox* chkDelayOp = nullptr;
    QCheckBox* chkTimeDelay = nullptr;
    /// Connections, retry pauses and what a permanent refusal does.
    SendingPolicyBox* policyBox = nullptr;
    QPushButton* cmdBack3 = nullptr;
    QPushButton* cmdCancel4 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNext4 = nullptr;
    QPushButton* cmdDeliverability = nullptr;
    QPushButton* cmdReturns = nullptr;
    // Page 5: deliverability
    QLineEdit* txtUnsubMailto = nullptr;
    QLineEdit* txtUnsubUrl = nullptr;
    QCheckBox* chkTextAlt = nullptr;
    QLineEdit* txtDkimDomain = nullptr;
    QLineEdit* txtDkimSelector = nullptr;
    QLineEdit* txtDkimKey = nullptr;
    QPushButton* cmdDkimKey = nullptr;
    QPlainTextEdit* txtDkimRecord = nullptr;
    QPushButton* cmdBack5 = nullptr;
    // Page 6: return path and returns mailbox
    QLineEdit* txtReturnPath = nullptr;
    QLineEdit* txtPostalAddress = nullptr;
    QCheckBox* chkReturns = nullptr;
    QLineEdit* txtImapServer = nullptr;
    QLineEdit* txtImapPort = nullptr;
    QLineEdit* txtImapUser = nullptr;
    QLineEdit* txtImapPass = nullptr;
    /// Password or a provider's sign-in for the returns mailbox.
    SignInBox* returnsSignInBox = nullptr;
    QLineEdit* txtImapFolder = nullptr;
    QComboBox* cboAfter = nullptr;
    QLineEdit* txtMoveFolder = nullptr;
    QPushButton* cmdBack6 = nullptr;
    // Page 7: the account's sending plan
    SendingPlanBox* planBox = nullptr;
    QPushButton* cmdPlan = nullptr; ///< on page 4: "Sending plan..."
    QPushButton* cmdBack7 = nullptr;

public slots:
    /// Drops a sign-in made for an account that was not saved.
    void done(int result) override;

private:
    QWidget* buildPage1();
    QWidget* buildPage2();
    QWidget* buildPage3();
    QWidget* buildPage4();
    QWidget* buildDeliverabilityPage();
    QWidget* buildReturnsPage();
    QWidget* buildPlanPage();
    void showPlanPage();
    void chooseDkimKey();
    bool checkDkimKey(bool warn);
    void applyReturns();
    Deliverability deliverability() const;
    std::optional<ReturnsMailboxSettings> returnsMailbox() const;
    bool checkExtraPages();
    void loadExtraPages(const QString& account);
    QWidget* pageFrame(int number, const QString& bannerText, QWidget* content,
                       const QList<QPushButton*>& buttons);
    void showPage(int page, QWidget* focus);
    /// Makes the shown page's way on its default button.
    void makeNextTheDefault();
    void nextFromPage(int page);
    void applyAuthentication();
    /// The security the combo box shows.
    ConnectionSecurity security() const;
    void showSecurity(ConnectionSecurity security);
    /// The port box edited by the user: the security follows the port only while it is the
    /// window's own suggestion, never once the user has chosen it or an account holds it.
    void portEdited();
    /// The checks of page 3: login, server, port and security.
    PageCheck checkServerPage() const;
    /// The account as pages 1 to 3 hold it.
    DeliveryAccount account() const;
    void testConnection();
    void tickChanged(SendingOptionsService::Box box, bool ticked);
    void showTicks(const OptionTicks& ticks);
    OptionTicks ticks() const;
    void loadOptions();
    void loadAccount();
    bool save();
    void ok();
    void nextToHeader();
    void cancel();

    Flow m_flow;
    BroadcastEntry m_entry;
    bool m_viewMode = false;
    /// The security shown is the user's (picked in the box, or stored with the account).
    bool m_securityChosen = false;
};

} // namespace corvane
