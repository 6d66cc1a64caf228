#include "run/ui/frmBroadResend.h"

#include "datastore/Connections_DB.h"
#include "run/ui/frmBroadStatus.h"
#include "shell/ui/WindowToolbox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {
namespace {

QLineEdit* lockedBox(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

frmBroadResend::frmBroadResend(const EntryKey& entry, const QString& totalSent, long long listCount,
                               QWidget* parent, const SendEngineParts& parts)
    : QDialog(parent)
    , m_entry(entry)
    , m_parts(parts)
    , m_openStatus(statusModal())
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
    auto* buttons = WindowToolbox::buttonRow({cmdCancel, cmdSend});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(counts);
    layout->addWidget(optSendBal);
    layout->addWidget(optSendAll);
    layout->addLayout(buttons);
    resize(520, 230);
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    Connections_DB::OpenDatabase();
    txtSent->setText(totalSent.isEmpty() ? QStringLiteral("0") : totalSent);
    txtTotal->setText(QString::number(listCount));
    // Members deleted after they were sent to would make the balance negative: none is left.
    const long long balance =
        std::max(0LL, txtTotal->text().toLongLong() - txtSent->text().toLongLong());
    txtBalance->setText(QString::number(balance));
    if (balance == 0) {
        optSendAll->setChecked(true);
        optSendBal->setEnabled(false);
    }

    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(cmdSend, &QPushButton::clicked, this, &frmBroadResend::Send);
}

frmBroadResend::~frmBroadResend() = default;

void frmBroadResend::Send()
{
    // The choice is made: the dialog steps aside for the status window instead of staying under
    // it, and is done once the status window closes.
    const SendMode mode = optSendBal->isChecked() ? SendMode::Continue : SendMode::FromFirst;
    hide();
    m_openStatus(this, m_entry, mode);
    close();
}

void frmBroadResend::setStatusWindowOpener(StatusWindowOpener opener)
{
    m_openStatus = opener ? std::move(opener) : statusModal();
}

frmBroadResend::StatusWindowOpener frmBroadResend::statusModal() const
{
    return [parts = m_parts](QWidget* parent, const EntryKey& entry, SendMode mode) {
        frmBroadStatus status(entry, mode, parent, parts);
        status.exec();
    };
}

} // namespace corvane
