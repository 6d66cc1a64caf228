/*
 * Puts the one global sending policy into three controls and reads it back. load() fills them from
 * the stored row, check() tests the typed pauses and policy() gathers the values. Nothing is
 * written here: the caller stores what policy() returns, after check() has answered true.
 */
#include "broadcast/ui/SendingPolicyBox.h"

#include "broadcast/AccountService.h"
#include "broadcast/SendingPolicy.h"
#include "shell/ui/Dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

namespace corvane {

SendingPolicyBox::SendingPolicyBox(QWidget* parent)
    : QGroupBox(QStringLiteral("Connections and failures"), parent)
{
    setObjectName(QStringLiteral("SendingPolicyBox"));
    spnConnections = new QSpinBox(this);
    spnConnections->setObjectName(QStringLiteral("spnConnections"));
    // The spin box keeps its value within this range, so check() has only the pauses to test.
    spnConnections->setRange(1, SendingPolicy::MaxConnections);
    txtRetryPauses = new QLineEdit(this);
    txtRetryPauses->setObjectName(QStringLiteral("txtRetryPauses"));
    // Only shows the form: an empty box is read as no retry at all, not as these three pauses.
    txtRetryPauses->setPlaceholderText(QStringLiteral("30,120,600"));
    cboOnRefusal = new QComboBox(this);
    cboOnRefusal->setObjectName(QStringLiteral("cboOnRefusal"));
    // The order counts: load() and policy() take index 0 as stop and index 1 as skip.
    cboOnRefusal->addItem(QStringLiteral("Stop sending"));
    cboOnRefusal->addItem(QStringLiteral("Skip and suppress"));

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Connections (1 to 10)"), spnConnections);
    form->addRow(QStringLiteral("Pauses before retrying a temporary failure (seconds)"),
                 txtRetryPauses);
    form->addRow(QStringLiteral("When a recipient is refused permanently"), cboOnRefusal);
}

QString SendingPolicyBox::invalidPausesMessage()
{
    return QStringLiteral("Please enter the pauses as seconds separated by commas, for example "
                          "30,120,600.");
}

void SendingPolicyBox::load()
{
    const SendingPolicy policy = SendingPolicyService::read();
    spnConnections->setValue(policy.connections);
    txtRetryPauses->setText(SendingPolicyService::pausesText(policy.retryPauses));
    cboOnRefusal->setCurrentIndex(policy.skipRefused ? 1 : 0);
}

bool SendingPolicyBox::check()
{
    QList<int> pauses;
    if (SendingPolicyService::parsePauses(txtRetryPauses->text(), pauses))
        return true;
    Dialogs::warning(this, invalidPausesMessage(), AccountService::title());
    txtRetryPauses->setFocus();
    return false;
}

SendingPolicy SendingPolicyBox::policy() const
{
    SendingPolicy policy;
    policy.connections = spnConnections->value();
    // The result of the parse is not looked at here, which is why check() must have passed first.
    SendingPolicyService::parsePauses(txtRetryPauses->text(), policy.retryPauses);
    policy.skipRefused = cboOnRefusal->currentIndex() == 1;
    return policy;
}

} // namespace corvane
