/*
 * Shows how much of a broadcast entry has gone out and starts a further send. The constructor
 * reads the sent total and list count from SessionState once, so both must be set before the
 * dialog is built. Send turns the chosen option into session mode words and a SendMode, then calls
 * the function held in g_opener, which by default runs the status window modally. The destructor
 * puts the two session counts back to zero.
 */
#include "delivery/ui/frmBroadResend.h"

#include "datastore/Connections_DB.h"
#include "delivery/ui/frmBroadStatus.h"
#include "shell/SessionState.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace corvane {
namespace {

void openStatusModal(QWidget* parent, SendMode mode)
{
    frmBroadStatus status(parent, mode);
    status.exec();
}

// One pointer shared by every instance of the dialog. It is never null, because
// setStatusWindowOpener puts openStatusModal back when given null, so Send calls it unchecked.
void (*g_opener)(QWidget*, SendMode) = openStatusModal;

QLineEdit* lockedBox(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

frmBroadResend::frmBroadResend(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBroadResend"));
    setWindowTitle(QStringLiteral(" Restart or resend this message"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    txtTotal = lockedBox(QStringLiteral("txtTotal"), this);
    txtSent = lockedBox(QStringLiteral("txtSent"), this);
    txtBalance = lockedBox(QStringLiteral("txtBalance"), this);
    optSendBal = new QRadioButton(
        QStringLiteral("Send to all unmarked ones. This option will send to the balance. "
                       "(Warning: Process may take minutes)"),
        this);
    optSendBal->setObjectName(QStringLiteral("optSendBal"));
    // Radio buttons with the same parent exclude each other, so one option is chosen from the
    // start and Send needs to test just this button.
    optSendBal->setChecked(true);
    optSendAll = new QRadioButton(
        QStringLiteral("Send again, to all on the email list. This option will send the same "
                       "message again to all on the list."),
        this);
    optSendAll->setObjectName(QStringLiteral("optSendAll"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdSend = new QPushButton(QStringLiteral("Send"), this);
    cmdSend->setObjectName(QStringLiteral("cmdSend"));

    auto* counts = new QFormLayout;
    counts->addRow(QStringLiteral("Total in list"), txtTotal);
    counts->addRow(QStringLiteral("Total sent"), txtSent);
    counts->addRow(QStringLiteral("Balance"), txtBalance);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdSend);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(optSendBal);
    layout->addWidget(optSendAll);
    layout->addLayout(buttons);
    resize(520, 230);
    // Needs the size set just above: rect().center() is then (259, 114), and the move puts that
    // point on the centre of the usable screen area.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    Connections_DB::OpenDatabase();
    SessionState& state = SessionState::instance();
    // An empty total is replaced in the session state itself, not just in the box, so later
    // readers of it also get "0".
    if (state.gEntryTotalSent.isEmpty())
        state.gEntryTotalSent = QStringLiteral("0");
    txtSent->setText(state.gEntryTotalSent);
    txtTotal->setText(QString::number(state.gEntryListCount));
    // Worked out from the box texts: 500 in the list and 120 sent give 380. Text that is not a
    // number counts as 0.
    txtBalance->setText(
        QString::number(txtTotal->text().toLongLong() - txtSent->text().toLongLong()));

    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSend, &QPushButton::clicked, this, &frmBroadResend::Send);
}

frmBroadResend::~frmBroadResend()
{
    SessionState& state = SessionState::instance();
    state.gEntryTotalSent = QStringLiteral("0");
    state.gEntryListCount = 0;
}

void frmBroadResend::Send()
{
    SessionState& state = SessionState::instance();
    // Both words are cleared first so that a word from an earlier send cannot remain beside the
    // one set below. The word and the SendMode passed on both follow optSendBal and must keep
    // agreeing.
    state.gMode.clear();
    state.gOrigin.clear();
    if (optSendBal->isChecked())
        state.gOrigin = QStringLiteral("resend");
    else
        state.gMode = QStringLiteral("sendmsg");
    g_opener(this, optSendBal->isChecked() ? SendMode::Continue : SendMode::FromFirst);
}

void frmBroadResend::setStatusWindowOpener(void (*opener)(QWidget* parent, SendMode mode))
{
    g_opener = opener ? opener : openStatusModal;
}

} // namespace corvane
