/*
 * Leads the user through a new delivery account, or an existing one to edit, on seven pages of one
 * stack: 1 to 4 are walked with Next and Back, 5 to 7 open from page 4 and return to it. The boxes
 * hold the state until the end; account(), deliverability() and returnsMailbox() turn them into
 * settings, and loadAccount() does the reverse. Next checks its page before it moves on, so
 * save(), started from page 4, works on texts that passed pages 1 to 3. It then checks the extra
 * pages and stores account and plan together. Closing ends in done(), which drops sign-ins of an
 * account that was not saved.
 */
#include "broadcast/ui/frmBroDelAcc.h"

#include "broadcast/ui/SendingPlanBox.h"
#include "broadcast/ui/SendingPolicyBox.h"
#include "broadcast/ui/SignInBox.h"

#include "broadcast/AccountService.h"
#include "broadcast/AccountWizardRules.h"
#include "broadcast/BroadcastSql.h"
#include "broadcast/SendingPlan.h"
#include "broadcast/ui/frmBroadDelEdit.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "compose/DkimSigner.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/listMgr_UI.h"
#include "signin/OAuthGrantStore.h"
#include "transport/ConnectionTest.h"
#include "transport/ImapConnection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {
namespace {

using Box = SendingOptionsService::Box;
// Background of a login box that takes no input at the moment; applyAuthentication swaps it with
// listMgr_UI::normalColor().
const QColor Grey(0xc0, 0xc0, 0xc0);

// The name is more than a label: a failed PageCheck carries the object name of its box, and
// findChild looks that name up to set the focus. A width of 0 leaves the size to the layout; the
// short number boxes pass a fixed one, such as 70 for the port on page 3.
QLineEdit* textBox(const QString& name, QWidget* parent, int width = 0)
{
    QLineEdit* box = WindowToolbox::lineEdit(name, parent);
    if (width > 0)
        box->setFixedWidth(width);
    return box;
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// Without word wrap a label asks for the width of its whole text, and one long note would force
// the dialog wide.
QLabel* wrapped(const QString& text, QWidget* parent)
{
    auto* note = new QLabel(text, parent);
    note->setWordWrap(true);
    return note;
}

} // namespace

// Builds the pages before it makes its own connections, because the slots read boxes of several
// pages. Stored data is read last, so that filling a box runs the same slots as a click does and
// the enabled state follows the values.
frmBroDelAcc::frmBroDelAcc(Flow flow, const BroadcastEntry& entry, QWidget* parent)
    : QDialog(parent)
    , m_flow(flow)
    , m_entry(entry)
    , m_viewMode(flow == Flow::View)
{
    setObjectName(QStringLiteral("frmBroDelAcc"));
    pages = new QStackedWidget(this);
    pages->setObjectName(QStringLiteral("pages"));
    // The order here fixes the page numbers: showPage(n) shows index n - 1, so the returns page,
    // added sixth, is number 6 for cmdReturns, for pageFrame and for checkExtraPages. A page put
    // in between would shift those behind it.
    pages->addWidget(buildPage1());
    pages->addWidget(buildPage2());
    pages->addWidget(buildPage3());
    pages->addWidget(buildPage4());
    pages->addWidget(buildDeliverabilityPage());
    pages->addWidget(buildReturnsPage());
    pages->addWidget(buildPlanPage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
    resize(520, 420);

    // chkAuthen starts unticked and sends toggled only when its tick changes, so the matching
    // first state of the two login boxes is set by hand.
    txtUser->setEnabled(false);
    txtPass->setEnabled(false);
    listMgr_UI::attachFocusHighlight(this);
    listMgr_UI::setBackground(txtUser, Grey);
    listMgr_UI::setBackground(txtPass, Grey);
    // The add-message flow goes on to the message header instead of saving with "OK".
    const bool addMessage = flow == Flow::AddMessage;
    cmdNext4->setEnabled(addMessage);
    cmdOK->setEnabled(!addMessage);
    // Has to follow the two lines above: on page 4 the default goes to whichever of OK and Next is
    // enabled.
    makeNextTheDefault();

    connect(cmdNext, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { nextFromPage(1); }, AccountService::title()));
    connect(cmdNext2, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { nextFromPage(2); }, AccountService::title()));
    connect(cmdNext3, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { nextFromPage(3); }, AccountService::title()));
    // Back checks nothing: a half-filled page keeps its texts, and its Next checks them when the
    // user comes forward again.
    connect(cmdBack, &QPushButton::clicked, this, [this] { showPage(1, txtName); });
    connect(cmdBack2, &QPushButton::clicked, this, [this] { showPage(2, txtFrom); });
    connect(cmdBack3, &QPushButton::clicked, this, [this] { showPage(3, txtSMTP); });
    for (QPushButton* cancelButton : {cmdCancel, cmdCancel2, cmdCancel3, cmdCancel4})
        connect(cancelButton, &QPushButton::clicked, this,
                WindowToolbox::guarded(
                    this, [this] { cancel(); }, AccountService::title()));
    connect(cmdOK, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { ok(); }, AccountService::title()));
    connect(cmdNext4, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { nextToHeader(); }, AccountService::title()));
    connect(chkAuthen, &QCheckBox::toggled, this, [this] { applyAuthentication(); });
    // textEdited is sent for typing, not for setText, so a port filled in from an account or a
    // preset does not change the security shown with it.
    connect(txtPort, &QLineEdit::textEdited, this, [this] { portEdited(); });
    // activated is sent for the user's picks only (mouse or keys), not for showSecurity.
    connect(cboSecurity, &QComboBox::activated, this, [this] { m_securityChosen = true; });
    connect(cmdTestConnection, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { testConnection(); }, AccountService::title()));
    connect(cmdDeliverability, &QPushButton::clicked, this,
            [this] { showPage(5, txtUnsubMailto); });
    connect(cmdReturns, &QPushButton::clicked, this, [this] { showPage(6, chkReturns); });
    connect(cmdBack5, &QPushButton::clicked, this, [this] { showPage(4, txtSMTPPort); });
    connect(cmdBack6, &QPushButton::clicked, this, [this] { showPage(4, txtSMTPPort); });
    connect(cmdPlan, &QPushButton::clicked, this, [this] { showPlanPage(); });
    connect(cmdBack7, &QPushButton::clicked, this, [this] { showPage(4, txtSMTPPort); });
    connect(cmdDkimKey, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { chooseDkimKey(); }, AccountService::title()));
    // editingFinished comes with Enter or when the focus leaves the box, so the key file is not
    // read for each letter of a half-typed path.
    connect(txtDkimKey, &QLineEdit::editingFinished, this,
            WindowToolbox::guarded(
                this, [this] { checkDkimKey(true); }, AccountService::title()));
    connect(chkReturns, &QCheckBox::toggled, this, [this] { applyReturns(); });
    // Unlike activated, this signal also reports setCurrentIndex, so loading an account updates
    // the folder box as well. The items were added while the page was built, before anything
    // listened.
    connect(cboAfter, &QComboBox::currentIndexChanged, this, [this] { applyReturns(); });
    connect(chkBlockOp, &QCheckBox::toggled, this,
            [this](bool on) { tickChanged(Box::BlockOp, on); });
    connect(chkDelayOp, &QCheckBox::toggled, this,
            [this](bool on) { tickChanged(Box::DelayOp, on); });
    connect(chkTimeDelay, &QCheckBox::toggled, this,
            [this](bool on) { tickChanged(Box::TimeDelay, on); });

    // The name tells save() which account to update, so an existing account keeps the one it has.
    txtName->setEnabled(!m_viewMode);
    // A failed read is reported and the wizard still comes up on page 1, with whatever was filled
    // in before the error.
    try {
        Connections_DB::OpenDatabase();
        loadOptions();
        if (m_viewMode)
            loadAccount();
        // Called even though chkReturns and cboAfter are connected to it: when loading leaves both
        // at their start values no signal comes, and the mailbox boxes would stay enabled under an
        // unticked chkReturns.
        applyReturns();
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), AccountService::title());
    }
    showPage(1, txtName);
}

// Content and buttons arrive with the dialog as their parent. Adding the layouts to the page's
// layout makes the page their parent, which is why makeNextTheDefault can find a page's buttons
// among the children of that page.
QWidget* frmBroDelAcc::pageFrame(int number, const QString& bannerText, QWidget* content,
                                 const QList<QPushButton*>& buttons)
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 8);
    auto* header = new QWidget(page);
    header->setObjectName(QStringLiteral("picHeader%1").arg(number));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(14, 10, 14, 4);
    auto* badge = new QLabel(QString::number(number), header);
    badge->setObjectName(QStringLiteral("lblBadge%1").arg(number));
    badge->setAlignment(Qt::AlignCenter);
    // Half of 36 is the 18px border radius below, which makes the badge a circle; the two change
    // together.
    badge->setFixedSize(36, 36);
    // The step's number in the palette's highlight: the page's one mark of colour.
    badge->setStyleSheet(QStringLiteral("background-color: %1; color: %2; border-radius: 18px; "
                                        "font-weight: bold; font-size: 16px;")
                             .arg(palette().color(QPalette::Highlight).name(),
                                  palette().color(QPalette::HighlightedText).name()));
    auto* text = wrapped(bannerText, header);
    WindowToolbox::styleHeading(text);
    headerLayout->addWidget(badge);
    headerLayout->addWidget(text, 1);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(14, 8, 14, 0);
    body->addWidget(content, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* push : buttons)
        row->addWidget(push);
    body->addLayout(row);
    layout->addLayout(body, 1);
    return page;
}

QWidget* frmBroDelAcc::buildPage1()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(
        new QLabel(QStringLiteral("Name of this broadcast delivery account"), content));
    txtName = textBox(QStringLiteral("txtName"), content);
    layout->addWidget(txtName);
    layout->addWidget(new QLabel(QStringLiteral("Description"), content));
    txtDesc = textBox(QStringLiteral("txtDesc"), content);
    layout->addWidget(txtDesc);
    layout->addStretch();
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdNext = WindowToolbox::button(QStringLiteral("cmdNext"), QStringLiteral("Next >>"), this);
    return pageFrame(1,
                     QStringLiteral("A broadcast delivery account is for broadcasting messages. "
                                    "It can be created new or an existing one can be edited for "
                                    "each individual broadcast."),
                     content, {cmdCancel, cmdNext});
}

QWidget* frmBroDelAcc::buildPage2()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(QStringLiteral("From:"), content));
    txtFrom = textBox(QStringLiteral("txtFrom"), content);
    layout->addWidget(txtFrom);
    layout->addWidget(wrapped(QStringLiteral("When a recipient reply to a message, it will be sent "
                                             "to the sender (From:) address. If you want the "
                                             "sender to reply to a different address, enter it "
                                             "here."),
                              content));
    layout->addWidget(new QLabel(QStringLiteral("Reply To:"), content));
    txtReply = textBox(QStringLiteral("txtReply"), content);
    layout->addWidget(txtReply);
    layout->addStretch();
    cmdBack = WindowToolbox::button(QStringLiteral("cmdBack"), QStringLiteral("<< Back"), this);
    cmdCancel2 =
        WindowToolbox::button(QStringLiteral("cmdCancel2"), QStringLiteral("Cancel"), this);
    cmdNext2 = WindowToolbox::button(QStringLiteral("cmdNext2"), QStringLiteral("Next >>"), this);
    return pageFrame(2,
                     QStringLiteral("Enter a sender (From:) email address, for example: "
                                    "newsletter@example.com"),
                     content, {cmdBack, cmdCancel2, cmdNext2});
}

QWidget* frmBroDelAcc::buildPage3()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(QStringLiteral("Enter the name of your outgoing (SMTP) mail "
                                                "server here."),
                                 content));
    txtSMTP = textBox(QStringLiteral("txtSMTP"), content);
    layout->addWidget(txtSMTP);
    // Each account its own port and security, so providers on different ports work side by
    // side; an empty port is the global one of page 4.
    auto* connection = new QHBoxLayout;
    connection->addWidget(new QLabel(QStringLiteral("Port:"), content));
    txtPort = textBox(QStringLiteral("txtPort"), content, 70);
    txtPort->setPlaceholderText(QStringLiteral("global"));
    connection->addWidget(txtPort);
    connection->addSpacing(12);
    connection->addWidget(new QLabel(QStringLiteral("Security:"), content));
    cboSecurity = new QComboBox(content);
    cboSecurity->setObjectName(QStringLiteral("cboSecurity"));
    // An item carries its ConnectionSecurity as data, and security() and showSecurity() go by that
    // value. The items may be reworded or reordered, but a value without an item could not be
    // shown: findData would give -1 and the box would go blank.
    cboSecurity->addItem(QStringLiteral("Automatic (STARTTLS when offered)"),
                         int(ConnectionSecurity::Automatic));
    cboSecurity->addItem(QStringLiteral("TLS on connect"), int(ConnectionSecurity::Tls));
    cboSecurity->addItem(QStringLiteral("STARTTLS"), int(ConnectionSecurity::StartTls));
    cboSecurity->addItem(QStringLiteral("None (this computer only)"),
                         int(ConnectionSecurity::None));
    connection->addWidget(cboSecurity, 1);
    layout->addLayout(connection);
    layout->addWidget(wrapped(QStringLiteral("Some email servers require authentication for "
                                             "outgoing mail. If you are unsure, check it-up with "
                                             "your ISPs or system dept."),
                              content));
    chkAuthen =
        checkBox(QStringLiteral("chkAuthen"), QStringLiteral("Requires authentication"), content);
    layout->addWidget(chkAuthen);
    auto* login = new QGridLayout;
    login->addWidget(new QLabel(QStringLiteral("User Name:"), content), 0, 0);
    txtUser = textBox(QStringLiteral("txtUser"), content);
    login->addWidget(txtUser, 0, 1);
    login->addWidget(new QLabel(QStringLiteral("Password:"), content), 1, 0);
    txtPass = textBox(QStringLiteral("txtPass"), content);
    // The password never leaves the box: masked, no copy, no drag, no context menu.
    txtPass->setEchoMode(QLineEdit::Password);
    txtPass->setDragEnabled(false);
    txtPass->setContextMenuPolicy(Qt::NoContextMenu);
    txtPass->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                 Qt::ImhNoPredictiveText);
    login->addWidget(txtPass, 1, 1);
    layout->addLayout(login);
    // Functions are passed rather than texts, because the name and the login are still empty while
    // the page is being built.
    signInBox = new SignInBox(
        SignInPurpose::Sending, [this] { return txtName->text(); },
        [this] { return txtUser->text(); }, content);
    layout->addWidget(signInBox);
    // Ticking chkAuthen runs applyAuthentication through toggled, but only if it was not ticked
    // before. The call at the end covers the other cases: with authentication already on, it is
    // what greys the password box when the user turns to a sign-in.
    connect(signInBox, &SignInBox::choiceChanged, this, [this](bool signsIn) {
        if (signsIn)
            chkAuthen->setChecked(true); // a sign-in is a login
        // A provider's preset fills in its server where the user has not named one.
        const OAuthIssuer::MailServer preset = signInBox->presetServer();
        // Server, port and security are filled in together or not at all, so a server the user
        // typed keeps its own port. Neither setText nor showSecurity counts as the user's choice:
        // m_securityChosen stays as it was, and if it is still false, a later edit of the port may
        // move the security again.
        if (!preset.host.isEmpty() && txtSMTP->text().trimmed().isEmpty()) {
            txtSMTP->setText(preset.host);
            txtPort->setText(QString::number(preset.port));
            showSecurity(preset.security);
        }
        applyAuthentication();
    });
    auto* testRow = new QHBoxLayout;
    cmdTestConnection = WindowToolbox::button(QStringLiteral("cmdTestConnection"),
                                              QStringLiteral("Test connection"), content);
    testRow->addWidget(cmdTestConnection);
    testRow->addStretch();
    layout->addLayout(testRow);
    layout->addStretch();
    cmdBack2 = WindowToolbox::button(QStringLiteral("cmdBack2"), QStringLiteral("<< Back"), this);
    cmdCancel3 =
        WindowToolbox::button(QStringLiteral("cmdCancel3"), QStringLiteral("Cancel"), this);
    cmdNext3 = WindowToolbox::button(QStringLiteral("cmdNext3"), QStringLiteral("Next >>"), this);
    return pageFrame(3, QStringLiteral("Enter the SMTP settings"), content,
                     {cmdBack2, cmdCancel3, cmdNext3});
}

QWidget* frmBroDelAcc::buildPage4()
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel(QStringLiteral("Outgoing mail (SMTP)"), content), 0, 0);
    txtSMTPPort = textBox(QStringLiteral("txtSMTPPort"), content, 60);
    numbers->addWidget(txtSMTPPort, 0, 1);
    numbers->addWidget(new QLabel(QStringLiteral("server port (default 25)"), content), 0, 2);
    numbers->addWidget(new QLabel(QStringLiteral("Server Timeouts"), content), 1, 0);
    txtTimeOut = textBox(QStringLiteral("txtTimeOut"), content, 60);
    numbers->addWidget(txtTimeOut, 1, 1);
    numbers->addWidget(new QLabel(QStringLiteral("seconds (default 60)"), content), 1, 2);
    numbers->setColumnStretch(3, 1);
    layout->addLayout(numbers);
    layout->addWidget(wrapped(QStringLiteral("To prevent overloading the SMTP mail server, it is "
                                             "recommended to send messages in blocks of 100"),
                              content));

    // The two number boxes sit in the gaps of the check box's caption.
    auto* blockRow = new QWidget(content);
    // The runs of spaces in the caption are the room for the two boxes, and firstGap and secondGap
    // measure the same words up to each gap. If the caption changes, the two measured strings have
    // to change with it, or the boxes cover the words.
    chkBlockOp = checkBox(QStringLiteral("chkBlockOp"),
                          QStringLiteral("Send in blocks of               pause              "
                                         "seconds"),
                          blockRow);
    // blockRow has no layout to size its children, so the check box gets its size here; its height
    // and width are used below.
    chkBlockOp->adjustSize();
    // The two boxes are created after chkBlockOp in the same parent, so they lie on top of it and
    // take the clicks in the gaps.
    txtBlock = textBox(QStringLiteral("txtBlock"), blockRow);
    txtBlockSecs = textBox(QStringLiteral("txtBlockSecs"), blockRow);
    const QFontMetrics metrics(chkBlockOp->font());
    // Where the caption begins inside the check box: the width of the indicator plus the space the
    // style leaves beside it. With 13 and 6, for example, the text starts at 19, and both gaps are
    // counted from there.
    const int textLeft = chkBlockOp->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                         chkBlockOp->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    const int space = metrics.horizontalAdvance(QLatin1Char(' '));
    const int firstGap = textLeft + metrics.horizontalAdvance(QStringLiteral("Send in blocks of "));
    const int secondGap = textLeft + metrics.horizontalAdvance(
                                         QStringLiteral("Send in blocks of               pause "));
    const int boxHeight = txtBlock->sizeHint().height();
    // The taller control sets the row's height and the other is centred in it. With boxes 22 high
    // and a check box of 17, the row is 22, the check box starts at (22 - 17) / 2 = 2 and the
    // boxes start at 0.
    const int rowHeight = std::max(boxHeight, chkBlockOp->height());
    chkBlockOp->move(0, (rowHeight - chkBlockOp->height()) / 2);
    txtBlock->setGeometry(firstGap, (rowHeight - boxHeight) / 2, space * 13, boxHeight);
    txtBlockSecs->setGeometry(secondGap, (rowHeight - boxHeight) / 2, space * 12, boxHeight);
    // A widget without a layout has no size hint, so the page could squeeze the row to nothing;
    // the fixed height and the minimum width prevent that.
    blockRow->setFixedHeight(rowHeight);
    blockRow->setMinimumWidth(chkBlockOp->width());
    layout->addWidget(blockRow);

    auto* delayRow = new QHBoxLayout;
    chkDelayOp =
        checkBox(QStringLiteral("chkDelayOp"), QStringLiteral("Insert a delay of"), content);
    txtDelay = textBox(QStringLiteral("txtDelay"), content, 60);
    delayRow->addWidget(chkDelayOp);
    delayRow->addWidget(txtDelay);
    delayRow->addWidget(new QLabel(QStringLiteral("milliseconds between each message"), content));
    delayRow->addStretch();
    layout->addLayout(delayRow);
    chkTimeDelay = checkBox(QStringLiteral("chkTimeDelay"),
                            QStringLiteral("Send with no time delays"), content);
    layout->addWidget(chkTimeDelay);
    policyBox = new SendingPolicyBox(content);
    layout->addWidget(policyBox);
    // The account's own settings beyond the four parts, each on a page of its own.
    auto* extraRow = new QHBoxLayout;
    cmdDeliverability = WindowToolbox::button(QStringLiteral("cmdDeliverability"),
                                              QStringLiteral("Deliverability..."), content);
    cmdReturns = WindowToolbox::button(QStringLiteral("cmdReturns"),
                                       QStringLiteral("Returns mailbox..."), content);
    extraRow->addWidget(cmdDeliverability);
    extraRow->addWidget(cmdReturns);
    cmdPlan = WindowToolbox::button(QStringLiteral("cmdPlan"), QStringLiteral("Sending plan..."),
                                    content);
    extraRow->addWidget(cmdPlan);
    extraRow->addStretch();
    layout->addLayout(extraRow);
    layout->addStretch();
    cmdBack3 = WindowToolbox::button(QStringLiteral("cmdBack3"), QStringLiteral("<< Back"), this);
    cmdCancel4 =
        WindowToolbox::button(QStringLiteral("cmdCancel4"), QStringLiteral("Cancel"), this);
    cmdOK = WindowToolbox::button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdNext4 = WindowToolbox::button(QStringLiteral("cmdNext4"), QStringLiteral("Next >>"), this);
    return pageFrame(4,
                     QStringLiteral("Settings here is global (applied to all delivery accounts)."),
                     content, {cmdBack3, cmdCancel4, cmdOK, cmdNext4});
}

QWidget* frmBroDelAcc::buildDeliverabilityPage()
{
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    int row = 0;
    // row is captured by reference: the label takes the current row and row++ moves on after the
    // box, so the rows stack in the order of the calls. A box spans columns 1 and 2, because the
    // row of the key file needs column 2 for its Browse button.
    const auto addRow = [&](const QString& caption, QWidget* box) {
        grid->addWidget(new QLabel(caption, content), row, 0);
        grid->addWidget(box, row++, 1, 1, 2);
    };
    txtUnsubMailto = textBox(QStringLiteral("txtUnsubMailto"), content);
    txtUnsubMailto->setPlaceholderText(QStringLiteral("unsubscribe@example.com"));
    addRow(QStringLiteral("Unsubscribe address:"), txtUnsubMailto);
    txtUnsubUrl = textBox(QStringLiteral("txtUnsubUrl"), content);
    txtUnsubUrl->setPlaceholderText(
        QStringLiteral("https://example.com/unsubscribe?e=<<EmailAdd>>"));
    addRow(QStringLiteral("Unsubscribe web address:"), txtUnsubUrl);
    // Commercial mail shows the sender's postal address; <<PostalAddress>> puts it in a copy.
    txtPostalAddress = textBox(QStringLiteral("txtPostalAddress"), content);
    txtPostalAddress->setPlaceholderText(QStringLiteral("Club name, street, town, country"));
    addRow(QStringLiteral("Postal address (<<PostalAddress>>):"), txtPostalAddress);
    chkTextAlt =
        checkBox(QStringLiteral("chkTextAlt"),
                 QStringLiteral("Send HTML messages with a plain-text alternative"), content);
    // The start value for a new account; loadExtraPages puts the stored choice over it.
    chkTextAlt->setChecked(true);
    grid->addWidget(chkTextAlt, row++, 0, 1, 3);
    txtDkimDomain = textBox(QStringLiteral("txtDkimDomain"), content);
    addRow(QStringLiteral("DKIM signing domain:"), txtDkimDomain);
    txtDkimSelector = textBox(QStringLiteral("txtDkimSelector"), content);
    addRow(QStringLiteral("DKIM selector:"), txtDkimSelector);
    grid->addWidget(new QLabel(QStringLiteral("DKIM private key file:"), content), row, 0);
    txtDkimKey = textBox(QStringLiteral("txtDkimKey"), content);
    grid->addWidget(txtDkimKey, row, 1);
    cmdDkimKey =
        WindowToolbox::button(QStringLiteral("cmdDkimKey"), QStringLiteral("Browse..."), content);
    grid->addWidget(cmdDkimKey, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("DNS TXT record to publish:"), content), row++, 0, 1,
                    3);
    txtDkimRecord = new QPlainTextEdit(content);
    txtDkimRecord->setObjectName(QStringLiteral("txtDkimRecord"));
    // Read-only text can still be selected and copied, which is what publishing the record needs.
    // The box also holds the reason when a key is refused, and checkExtraPages reads it back from
    // here.
    txtDkimRecord->setReadOnly(true);
    grid->addWidget(txtDkimRecord, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    cmdBack5 = WindowToolbox::button(QStringLiteral("cmdBack5"), QStringLiteral("<< Back"), this);
    return pageFrame(5,
                     QStringLiteral("Unsubscribe addresses (they may hold merge fields) and DKIM "
                                    "signing for this account."),
                     content, {cmdBack5});
}

QWidget* frmBroDelAcc::buildPlanPage()
{
    planBox = new SendingPlanBox(this);
    cmdBack7 = WindowToolbox::button(QStringLiteral("cmdBack7"), QStringLiteral("<< Back"), this);
    return pageFrame(7,
                     QStringLiteral("How fast and when this account may send, as its provider "
                                    "allows (empty: no limit)."),
                     planBox, {cmdBack7});
}

// A new account's plan follows its server's provider until the user changes it.
void frmBroDelAcc::showPlanPage()
{
    // Asked at each opening, since the server on page 3 may have changed since the last one. An
    // existing account keeps the plan it was loaded with. save() makes the same call for a user
    // who never opens this page.
    if (!m_viewMode)
        planBox->suggestFor(txtSMTP->text());
    showPage(7, planBox->cboPreset);
}

QWidget* frmBroDelAcc::buildReturnsPage()
{
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    int row = 0;
    const auto addRow = [&](const QString& caption, QWidget* box) {
        grid->addWidget(new QLabel(caption, content), row, 0);
        grid->addWidget(box, row++, 1);
    };
    txtReturnPath = textBox(QStringLiteral("txtReturnPath"), content);
    txtReturnPath->setPlaceholderText(QStringLiteral("bounces@example.com"));
    addRow(QStringLiteral("Return path (+ each copy's token):"), txtReturnPath);
    chkReturns =
        checkBox(QStringLiteral("chkReturns"),
                 QStringLiteral("Read bounces and complaints from a returns mailbox"), content);
    grid->addWidget(chkReturns, row++, 0, 1, 2);
    txtImapServer = textBox(QStringLiteral("txtImapServer"), content);
    addRow(QStringLiteral("IMAP server:"), txtImapServer);
    txtImapPort = textBox(QStringLiteral("txtImapPort"), content, 80);
    // This port and the folder INBOX below are start values. They also remain for an existing
    // account without a returns mailbox, because loadExtraPages then returns before it reaches
    // these boxes.
    txtImapPort->setText(QString::number(ImapConnection::ImplicitTlsPort));
    addRow(QStringLiteral("Port (993: TLS, others: STARTTLS):"), txtImapPort);
    txtImapUser = textBox(QStringLiteral("txtImapUser"), content);
    addRow(QStringLiteral("User Name:"), txtImapUser);
    txtImapPass = textBox(QStringLiteral("txtImapPass"), content);
    txtImapPass->setEchoMode(QLineEdit::Password);
    txtImapPass->setDragEnabled(false);
    txtImapPass->setContextMenuPolicy(Qt::NoContextMenu);
    addRow(QStringLiteral("Password:"), txtImapPass);
    returnsSignInBox = new SignInBox(
        SignInPurpose::Returns, [this] { return txtName->text(); },
        [this] { return txtImapUser->text(); }, content);
    grid->addWidget(returnsSignInBox, row++, 0, 1, 2);
    // Works like the sign-in on page 3, but has no security to fill in: as the caption of the port
    // box says, the port decides it. applyReturns then closes or opens the password box to suit
    // the choice.
    connect(returnsSignInBox, &SignInBox::choiceChanged, this, [this] {
        const OAuthIssuer::MailServer preset = returnsSignInBox->presetServer();
        if (!preset.host.isEmpty() && txtImapServer->text().trimmed().isEmpty()) {
            txtImapServer->setText(preset.host);
            txtImapPort->setText(QString::number(preset.port));
        }
        applyReturns();
    });
    txtImapFolder = textBox(QStringLiteral("txtImapFolder"), content);
    txtImapFolder->setText(QStringLiteral("INBOX"));
    addRow(QStringLiteral("Folder:"), txtImapFolder);
    cboAfter = new QComboBox(content);
    cboAfter->setObjectName(QStringLiteral("cboAfter"));
    // The index of an item is cast to AfterProcessing and back, so the items have to keep the
    // order of that enum. An item put in between would give stored accounts another action than
    // the one they were saved with.
    cboAfter->addItems({QStringLiteral("Mark it read"), QStringLiteral("Move it to a folder"),
                        QStringLiteral("Delete it")});
    addRow(QStringLiteral("A processed return:"), cboAfter);
    txtMoveFolder = textBox(QStringLiteral("txtMoveFolder"), content);
    addRow(QStringLiteral("Move to folder:"), txtMoveFolder);
    // row now stands one past the last row used: rows 0 to 9 are filled, so the empty row 10 takes
    // the spare height and the boxes stay together at the top.
    grid->setRowStretch(row, 1);
    cmdBack6 = WindowToolbox::button(QStringLiteral("cmdBack6"), QStringLiteral("<< Back"), this);
    return pageFrame(6,
                     QStringLiteral("Where returns of this account's copies go, and the mailbox "
                                    "where bounces and complaints arrive (both optional)."),
                     content, {cmdBack6});
}

void frmBroDelAcc::chooseDkimKey()
{
    const QString file = Dialogs::instance().openFile(
        this, QStringLiteral("DKIM private key"), QFileInfo(txtDkimKey->text()).absolutePath(),
        QStringLiteral("Private keys (*.pem *.key);;All files (*)"));
    // An empty answer keeps the key file that is already entered.
    if (file.isEmpty())
        return;
    txtDkimKey->setText(file);
    // setText does not send editingFinished, so a file picked in the dialog has to be checked from
    // here.
    checkDkimKey(true);
}

// Reads the key with the domain and selector given and shows where and what to publish, or
// why the key cannot be used.
bool frmBroDelAcc::checkDkimKey(bool warn)
{
    // Cleared first, so that the record of an earlier key does not stay on show once the key's box
    // is empty. Having no key at all is a valid choice and counts as passed.
    txtDkimRecord->clear();
    if (txtDkimKey->text().trimmed().isEmpty())
        return true;
    if (txtDkimDomain->text().trimmed().isEmpty() || txtDkimSelector->text().trimmed().isEmpty()) {
        txtDkimRecord->setPlainText(
            QStringLiteral("Enter the signing domain and the selector to check the key."));
        return true; // saving refuses the incomplete settings with their own message
    }
    try {
        const auto signer =
            DkimSigner::load(txtDkimDomain->text().trimmed(), txtDkimSelector->text().trimmed(),
                             txtDkimKey->text().trimmed());
        txtDkimRecord->setPlainText(signer->dnsName() + QStringLiteral("  TXT\n") +
                                    signer->dnsRecord());
        return true;
    } catch (const Error& error) {
        // The reason goes into the box whatever warn says, because checkExtraPages passes false
        // and then shows this text itself. loadExtraPages passes false too: an account whose key
        // can no longer be read opens without a message, and the reason is waiting on page 5.
        txtDkimRecord->setPlainText(error.description());
        if (warn)
            Dialogs::warning(this, error.description(), AccountService::title());
        return false;
    }
}

void frmBroDelAcc::applyReturns()
{
    const bool on = chkReturns->isChecked();
    // The return path is not in this list: it can be set without a mailbox to read, and it is
    // stored with the deliverability settings.
    for (QWidget* box : std::initializer_list<QWidget*>{txtImapServer, txtImapPort, txtImapUser,
                                                        txtImapPass, txtImapFolder, cboAfter})
        box->setEnabled(on);
    if (returnsSignInBox) {
        returnsSignInBox->setEnabled(on);
        // Replaces what the loop has just set for this box: with the mailbox on and a sign-in
        // chosen, the loop enables the password and this line disables it again.
        txtImapPass->setEnabled(on && !returnsSignInBox->usesSignIn());
    }
    // The folder matters for one of the three actions, so it needs both the mailbox ticked and
    // "Move it to a folder" chosen.
    txtMoveFolder->setEnabled(on && cboAfter->currentIndex() == int(AfterProcessing::Move));
}

// Collects page 5 and also the return path of page 6. That path is therefore saved even when
// chkReturns is off and returnsMailbox() gives nothing.
Deliverability frmBroDelAcc::deliverability() const
{
    Deliverability settings;
    settings.unsubscribeMailto = txtUnsubMailto->text();
    settings.unsubscribeUrl = txtUnsubUrl->text();
    settings.textAlternative = chkTextAlt->isChecked();
    settings.dkimDomain = txtDkimDomain->text();
    settings.dkimSelector = txtDkimSelector->text();
    settings.dkimKeyFile = txtDkimKey->text();
    settings.returnPath = txtReturnPath->text();
    settings.postalAddress = txtPostalAddress->text();
    return settings;
}

// No value means that the account reads no returns mailbox; save() then also removes the sign-in
// kept for one. The boxes keep their texts while chkReturns is off, so ticking it again brings the
// settings back.
std::optional<ReturnsMailboxSettings> frmBroDelAcc::returnsMailbox() const
{
    if (!chkReturns->isChecked())
        return std::nullopt;
    ReturnsMailboxSettings settings;
    settings.server = txtImapServer->text();
    bool numeric = false;
    // The text has to be a number as a whole: "993" gives 993, while "993a" or an empty box gives
    // 0.
    settings.port = txtImapPort->text().trimmed().toInt(&numeric);
    if (!numeric)
        settings.port = 0;
    settings.user = txtImapUser->text();
    // A mailbox that signs in keeps no password.
    settings.setPassword(returnsSignInBox->usesSignIn() ? QString() : txtImapPass->text());
    settings.folder = txtImapFolder->text();
    settings.after = AfterProcessing(cboAfter->currentIndex());
    settings.moveFolder = txtMoveFolder->text();
    return settings;
}

// The two optional pages are checked before anything is stored; a problem shows its page.
bool frmBroDelAcc::checkExtraPages()
{
    // The return path is checked first and alone, in a Deliverability with nothing else filled in,
    // so that a complaint about it leads to page 6, where its box is. The full check below
    // contains the path as well, but opens page 5.
    Deliverability returnPath;
    returnPath.returnPath = txtReturnPath->text();
    if (const QString wrong = AccountDeliverability::problem(returnPath); !wrong.isEmpty()) {
        Dialogs::warning(this, wrong, AccountService::title());
        showPage(6, txtReturnPath);
        return false;
    }
    const QString problem = AccountDeliverability::problem(deliverability());
    if (!problem.isEmpty()) {
        Dialogs::warning(this, problem, AccountService::title());
        showPage(5, txtUnsubMailto);
        return false;
    }
    // Follows the check of the settings, because checkDkimKey lets a key pass when the domain or
    // the selector is missing. When it returns false, the reason is in txtDkimRecord.
    if (!checkDkimKey(false)) {
        Dialogs::warning(this, txtDkimRecord->toPlainText(), AccountService::title());
        showPage(5, txtDkimKey);
        return false;
    }
    if (const QString wrong = planBox->problem(); !wrong.isEmpty()) {
        Dialogs::warning(this, wrong, AccountService::title());
        showPage(7, nullptr); // the box put the focus on the wrong figure
        return false;
    }
    // This is a copy made for the check. save() calls returnsMailbox() again for what it stores,
    // so the "-" put in below for a sign-in does not reach the stored settings.
    if (auto returns = returnsMailbox()) {
        if (returnsSignInBox->usesSignIn()) {
            if (const QString wrong = returnsSignInBox->problem(); !wrong.isEmpty()) {
                Dialogs::warning(this, wrong, AccountService::title());
                showPage(6, returnsSignInBox->cboSignIn);
                return false;
            }
            returns->storedPassword = QStringLiteral("-"); // the sign-in stands for it
        }
        const QString wrong = ReturnsMailbox::problem(*returns);
        if (!wrong.isEmpty()) {
            Dialogs::warning(this, wrong, AccountService::title());
            showPage(6, txtImapServer);
            return false;
        }
    }
    return true;
}

void frmBroDelAcc::loadExtraPages(const QString& account)
{
    planBox->showPlan(SendingPlans::read(account));
    const Deliverability settings = AccountDeliverability::read(account);
    txtUnsubMailto->setText(settings.unsubscribeMailto);
    txtUnsubUrl->setText(settings.unsubscribeUrl);
    chkTextAlt->setChecked(settings.textAlternative);
    txtDkimDomain->setText(settings.dkimDomain);
    txtDkimSelector->setText(settings.dkimSelector);
    txtDkimKey->setText(settings.dkimKeyFile);
    txtReturnPath->setText(settings.returnPath);
    txtPostalAddress->setText(settings.postalAddress);
    // Reads the domain, the selector and the key file from their boxes, so it has to come after
    // all three are filled; setText has not started the check by itself.
    checkDkimKey(false);
    const std::optional<ReturnsMailboxSettings> returns = ReturnsMailbox::read(account);
    chkReturns->setChecked(returns.has_value());
    if (!returns)
        return;
    txtImapServer->setText(returns->server);
    txtImapPort->setText(QString::number(returns->port));
    txtImapUser->setText(returns->user);
    txtImapPass->setText(returns->clearPassword());
    // The choice shown here decides whether the password box is open; the constructor calls
    // applyReturns once the loading is done.
    returnsSignInBox->load(account);
    txtImapFolder->setText(returns->folder);
    cboAfter->setCurrentIndex(int(returns->after));
    txtMoveFolder->setText(returns->moveFolder);
}

int frmBroDelAcc::page() const
{
    return pages->currentIndex() + 1;
}

// makeNextTheDefault looks at the current page, so it has to come after setCurrentIndex. A null
// focus leaves the focus alone, for a caller that has already placed it.
void frmBroDelAcc::showPage(int number, QWidget* focus)
{
    pages->setCurrentIndex(number - 1);
    setWindowTitle(AccountWizardRules::pageTitle(number));
    makeNextTheDefault();
    if (focus)
        focus->setFocus();
}

void frmBroDelAcc::makeNextTheDefault()
{
    // A dialog presses only a visible default button: each page makes its own way on (Next,
    // or OK on the last page) the default, so Enter goes to the next page.
    QPushButton* forward = nullptr;
    // Page 4 holds both OK and Next, of which the constructor enabled one, and that one is taken.
    // Pages 5 to 7 have neither, so forward stays null and the loop below takes the mark from each
    // button.
    for (QPushButton* button : pages->currentWidget()->findChildren<QPushButton*>()) {
        const QString name = button->objectName();
        const bool onward = name.startsWith(QLatin1String("cmdNext")) || name == u"cmdOK";
        if (onward && button->isEnabled()) {
            forward = button;
            break;
        }
    }
    // Goes over the whole dialog, not just the current page, so that the button of the page just
    // left loses its mark.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setDefault(button == forward);
}

// The one way forward from pages 1, 2 and 3. A user who goes back and changes something has to
// pass the check of that page again before page 4, where saving starts, comes up.
void frmBroDelAcc::nextFromPage(int number)
{
    PageCheck check;
    QWidget* nextFocus = nullptr;
    if (number == 1) {
        check = AccountWizardRules::checkIdentity(txtName->text(), txtDesc->text());
        nextFocus = txtFrom;
    } else if (number == 2) {
        check = AccountWizardRules::checkAddresses(txtFrom->text(), txtReply->text());
        nextFocus = txtSMTP;
    } else {
        // The buttons pass 1, 2 or 3, so what is left here is page 3.
        check = checkServerPage();
        nextFocus = txtSMTPPort;
    }
    if (!check.ok) {
        Dialogs::warning(this, check.message, check.title);
        // check.focus is the object name of the box to correct; if no widget bears it, findChild
        // gives null and the focus stays where it is.
        if (auto* box = findChild<QWidget*>(check.focus))
            box->setFocus();
        return;
    }
    showPage(number + 1, nextFocus);
}

void frmBroDelAcc::applyAuthentication()
{
    const bool on = chkAuthen->isChecked();
    const bool signsIn = signInBox && signInBox->usesSignIn();
    for (QLineEdit* box : {txtUser, txtPass}) {
        // With authentication on and a sign-in chosen, the user name stays open, since
        // checkServerPage still asks for it, and the password is greyed. Without authentication
        // both are greyed. Their texts are kept, so switching back loses nothing.
        const bool used = on && !(signsIn && box == txtPass);
        box->setEnabled(used);
        listMgr_UI::setBackground(box, used ? listMgr_UI::normalColor() : Grey);
    }
}

ConnectionSecurity frmBroDelAcc::security() const
{
    return ConnectionSecurity(cboSecurity->currentData().toInt());
}

// setCurrentIndex does not send activated, so showing a value leaves m_securityChosen alone.
// portEdited relies on this: its own first adjustment would otherwise count as the user's pick and
// stop the next ones.
void frmBroDelAcc::showSecurity(ConnectionSecurity shown)
{
    cboSecurity->setCurrentIndex(cboSecurity->findData(int(shown)));
}

// Runs at each keystroke: typing 465 asks AccountSecurity::defaultFor about 4, 46 and 465 in turn,
// and the last answer stands. An empty box means the global port and shows Automatic; a text such
// as "46x" leaves the security as it was. Once the user has picked a security, or an account was
// loaded, the port no longer moves it.
void frmBroDelAcc::portEdited()
{
    if (m_securityChosen)
        return;
    bool number = false;
    const int port = txtPort->text().trimmed().toInt(&number);
    if (txtPort->text().trimmed().isEmpty())
        showSecurity(ConnectionSecurity::Automatic);
    else if (number)
        showSecurity(AccountSecurity::defaultFor(port));
}

// Both testConnection() and save() build the account here, so the test logs in with the same
// settings that would be stored.
DeliveryAccount frmBroDelAcc::account() const
{
    DeliveryAccount shown;
    shown.name = txtName->text();
    shown.description = txtDesc->text();
    shown.from = txtFrom->text();
    shown.reply = txtReply->text();
    shown.smtp = txtSMTP->text();
    shown.authentication = chkAuthen->isChecked();
    shown.userName = txtUser->text();
    const bool signsIn = signInBox && signInBox->usesSignIn();
    // A sign-in logs in with its token; no password is kept beside it.
    shown.authentication = shown.authentication || signsIn;
    // txtPass may still hold a password typed before the user chose the sign-in; the empty text
    // keeps it out of the account.
    shown.setPassword(signsIn ? QString() : txtPass->text());
    bool number = false;
    // An empty box fails toInt as well and gives 0, which stands for the global port. loadAccount
    // does the reverse and shows a port of 0 as an empty box.
    const int port = txtPort->text().trimmed().toInt(&number);
    // A port that is not a number is refused on page 3 before anything uses it.
    shown.port = number ? port : 0;
    shown.security = security();
    return shown;
}

// Shared by Next on page 3 and by the connection test, so both refuse the same input. The first
// problem found ends the check: the sign-in, then the user name, then the login and server, then
// port and security.
PageCheck frmBroDelAcc::checkServerPage() const
{
    const bool signsIn = signInBox && signInBox->usesSignIn();
    if (signsIn) {
        if (const QString problem = signInBox->problem(); !problem.isEmpty())
            return {false, problem, QString(), QStringLiteral("cboSignIn")};
        // For a sign-in, checkServer below is called as if no authentication were needed, so the
        // user name, which the sign-in still uses, is checked here.
        if (txtUser->text().trimmed().isEmpty())
            return {false, QStringLiteral("Please enter the 'User Name'"), QString(),
                    QStringLiteral("txtUser")};
    }
    // With a sign-in there is no password to ask for.
    const PageCheck login = AccountWizardRules::checkServer(
        chkAuthen->isChecked() && !signsIn, txtUser->text(), txtPass->text(), txtSMTP->text());
    if (!login.ok)
        return login;
    return AccountWizardRules::checkConnection(txtSMTP->text(), txtPort->text(), security());
}

// Tries the server with what page 3 holds (the global port and time-out as stored) and shows
// which step worked and which failed.
void frmBroDelAcc::testConnection()
{
    const PageCheck check = checkServerPage();
    if (!check.ok) {
        Dialogs::warning(this, check.message, check.title);
        if (auto* box = findChild<QWidget*>(check.focus))
            box->setFocus();
        return;
    }
    // The wizard can be closed and deleted while the test waits. alive then turns null, and the
    // code after the run asks it before it touches the window.
    const QPointer<frmBroDelAcc> alive(this);
    // The test runs the event loop while it waits on the server: no second test, no page
    // change meanwhile.
    pages->setEnabled(false);
    ConnectionTest::Report report;
    {
        // The guard sits in a block of its own, so that the pages are usable again before the
        // result is shown, and also on the return after an error. Disabling the pages takes the
        // focus from the button, so it is given back here.
        const auto enableAgain = qScopeGuard([&alive] {
            if (alive) {
                alive->pages->setEnabled(true);
                alive->cmdTestConnection->setFocus();
            }
        });
        try {
            report = ConnectionTest::run(account());
        } catch (const Error& error) {
            // No token to log in with (not signed in yet, or the sign-in was withdrawn), or a
            // stored password that cannot be read: said in the program's own words.
            if (alive)
                Dialogs::warning(this,
                                 error.number() == ErrorCode::SignInExpired ||
                                         error.number() == ErrorCode::SignInFailed
                                     ? error.description()
                                     : error.fullText(),
                                 AccountService::title());
            return;
        }
    }
    if (!alive)
        return;
    if (report.passed())
        Dialogs::info(this, ConnectionTest::summary(report), AccountService::title());
    else
        Dialogs::warning(this, ConnectionTest::summary(report), AccountService::title());
}

OptionTicks frmBroDelAcc::ticks() const
{
    return {chkBlockOp->isChecked(), chkDelayOp->isChecked(), chkTimeDelay->isChecked()};
}

// Signals are blocked until the function ends. Otherwise each setChecked that changes a box would
// run tickChanged, which calls this function again with the boxes half updated.
void frmBroDelAcc::showTicks(const OptionTicks& shown)
{
    const QSignalBlocker a(chkBlockOp), b(chkDelayOp), c(chkTimeDelay);
    chkBlockOp->setChecked(shown.blockOp);
    chkDelayOp->setChecked(shown.delayOp);
    chkTimeDelay->setChecked(shown.timeDelay);
}

// toggled arrives after the box has changed, while applyTick wants the ticks from before the
// click, so the clicked one is turned back first. If BlockOp is ticked while DelayOp is on,
// ticks() gives {true, true, false} and before becomes {false, true, false}. What applyTick
// returns is then shown in all three boxes, so one click may change the others.
void frmBroDelAcc::tickChanged(Box box, bool ticked)
{
    OptionTicks before = ticks();
    switch (box) {
    case Box::BlockOp:
        before.blockOp = !ticked;
        break;
    case Box::DelayOp:
        before.delayOp = !ticked;
        break;
    case Box::TimeDelay:
        before.timeDelay = !ticked;
        break;
    }
    showTicks(SendingOptionsService::applyTick(before, box, ticked));
}

// Runs for a new account as well as for an existing one, because these settings belong to no
// single account.
void frmBroDelAcc::loadOptions()
{
    const SendingOptions options = SendingOptionsService::read();
    const OptionTexts texts = SendingOptionsService::texts(options);
    txtSMTPPort->setText(texts.port);
    txtTimeOut->setText(texts.timeout);
    txtBlock->setText(texts.block);
    txtBlockSecs->setText(texts.blockSeconds);
    txtDelay->setText(texts.delay);
    // showTicks blocks the signals, so showing the stored ticks does not count as the user
    // clicking them one after the other.
    showTicks(SendingOptionsService::loadTicks(options.ticks));
    policyBox->load();
}

void frmBroDelAcc::loadAccount()
{
    // When the account is gone the boxes stay empty and no message appears here.
    const std::optional<DeliveryAccount> account = AccountService::find(m_entry.deliveryAccount);
    if (!account)
        return;
    txtName->setText(account->name);
    txtDesc->setText(account->description);
    txtFrom->setText(account->from);
    txtReply->setText(account->reply);
    txtSMTP->setText(account->smtp);
    // Sends toggled if the account uses authentication, and applyAuthentication then opens the
    // login boxes that the constructor had closed.
    chkAuthen->setChecked(account->authentication);
    txtUser->setText(account->userName);
    txtPass->setText(account->clearPassword());
    txtPort->setText(account->port > 0 ? QString::number(account->port) : QString());
    showSecurity(account->security);
    // A stored security counts as the user's choice. Without this line, editing the port of an
    // existing account would replace it with the default for the new number.
    m_securityChosen = true;
    signInBox->load(account->name);
    loadExtraPages(account->name);
}

bool frmBroDelAcc::save()
{
    // The policy box is on page 4, where OK and Next start the save, so a refusal needs no change
    // of page.
    if (!policyBox->check())
        return false;
    // Has to come before checkExtraPages, which checks the plan: a new account whose plan page was
    // never opened gets the suggestion for its server at this point.
    if (!m_viewMode)
        planBox->suggestFor(txtSMTP->text());
    if (!checkExtraPages())
        return false;
    AccountService::WizardSave request;
    // The order has to match that of boxes[] below, since invalidOption is used as an index there:
    // 0 leads to the port, 2 to the block size, 4 to the delay.
    request.optionTexts = {txtSMTPPort->text(), txtTimeOut->text(), txtBlock->text(),
                           txtBlockSecs->text(), txtDelay->text()};
    request.ticks = ticks();
    request.account = account();
    request.sendingPolicy = policyBox->policy();
    request.deliverability = deliverability();
    request.returnsMailbox = returnsMailbox();
    // In View the name already exists and its account is to be overwritten; in the other flows an
    // existing name is a duplicate.
    request.updateExisting = m_viewMode;
    if (m_flow == Flow::ReplaceAccount)
        request.replaceFor = m_entry.key();

    // The plan is the account's: stored with it, or not at all.
    AccountService::WizardResult result;
    BroadcastSql::atomically([&] {
        result = AccountService::saveWizard(request);
        // saveWizard reports a refusal through its outcome, so this has to be asked here:
        // otherwise a refused duplicate name would put the new plan on the account that already
        // bears it.
        if (result.outcome == AccountService::SaveOutcome::Saved)
            SendingPlans::save(request.account.name, planBox->plan());
    });
    switch (result.outcome) {
    case AccountService::SaveOutcome::Saved:
        // The sign-ins are stored once the account itself is saved. After a refusal they are left
        // as they are, so the user can correct the entry and try again, or close and let done()
        // drop them.
        signInBox->store(request.account.name);
        // Without a returns mailbox nothing uses its sign-in any more, so one that was kept from
        // earlier is removed with it.
        if (request.returnsMailbox)
            returnsSignInBox->store(request.account.name);
        else
            OAuthGrantStore::remove(request.account.name, SignInPurpose::Returns);
        return true;
    case AccountService::SaveOutcome::InvalidOptions: {
        Dialogs::warning(this, SendingOptionsService::invalidMessage(), AccountService::title());
        // These five boxes are on page 4, the page that is showing when save() runs, so setting
        // the focus is enough.
        QLineEdit* boxes[] = {txtSMTPPort, txtTimeOut, txtBlock, txtBlockSecs, txtDelay};
        boxes[result.invalidOption]->setFocus();
        return false;
    }
    case AccountService::SaveOutcome::DuplicateName:
        Dialogs::warning(this, AccountService::duplicateMessage(), AccountService::title());
        showPage(1, txtName);
        return false;
    case AccountService::SaveOutcome::InvalidAddress:
        // Page 2 let them pass: only a changed rule could refuse them here.
        Dialogs::warning(this, AccountService::addressProblem(request.account),
                         AccountService::title());
        showPage(2, txtFrom);
        return false;
    case AccountService::SaveOutcome::InvalidSecurity:
        Dialogs::warning(this, AccountService::securityProblem(request.account),
                         AccountService::title());
        showPage(3, txtPort);
        return false;
    case AccountService::SaveOutcome::EmptyName:
    case AccountService::SaveOutcome::NoSuchAccount:
        Dialogs::warning(this, QStringLiteral("This broadcast delivery account no longer exists."),
                         AccountService::title());
        return false;
    }
    return false;
}

void frmBroDelAcc::ok()
{
    if (!save())
        return;
    if (m_viewMode) {
        Dialogs::info(this, QStringLiteral("Broadcast delivery account is updated."),
                      AccountService::title());
        // Saved: the wizard's work is done; the chooser shows the account as it is now, as the
        // windows that list accounts follow every change to them.
        cancel();
        return;
    }
    Dialogs::info(this, QStringLiteral("Delivery account successfully created."),
                  AccountService::title());
    // After creating an account the chooser is closed too, whereas an update leaves it open.
    close();
    WindowToolbox::closeOpen<frmBroadSelDelAcc>();
}

void frmBroDelAcc::nextToHeader()
{
    // A copy that carries the new account's name: the header window is opened after the wizard has
    // closed and takes the entry from here. m_entry itself stays as it was, which matters when the
    // save is refused and the user changes the name.
    BroadcastEntry entry = m_entry;
    entry.deliveryAccount = txtName->text();
    if (!save())
        return;
    Dialogs::info(this, QStringLiteral("Delivery account successfully created."),
                  AccountService::title());
    // The header window outlives the windows of the flow (they close): the broadcast manager
    // the flow started from holds it.
    QWidget* manager = parentWidget();
    while (manager && !qobject_cast<frmBroadMgr*>(manager))
        manager = manager->parentWidget();
    close();
    WindowToolbox::closeOpen<frmBroadSelDelAcc>();
    // Opened last, when the wizard and the chooser are already closed, so that the header window
    // does not come up on top of them.
    WindowToolbox::openModal(new frmBroadMsg(frmBroadMsg::Mode::AddMessage, entry, manager));
}

void frmBroDelAcc::cancel()
{
    // Closing a visible QDialog goes through reject() to done(), so Cancel needs no clean-up of
    // its own.
    close();
}

// Cancel, Escape, the title bar and the close() after a save all come through here. After a save
// the account exists under this name and its sign-ins are to be kept, so save() has to be finished
// before the window closes.
void frmBroDelAcc::done(int result)
{
    // A sign-in made for an account that was not saved goes with the wizard.
    signInBox->forgetUnsaved(txtName->text());
    returnsSignInBox->forgetUnsaved(txtName->text());
    QDialog::done(result);
}

} // namespace corvane
