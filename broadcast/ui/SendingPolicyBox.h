#pragma once

#include "broadcast/SendingPolicy.h"

#include <QGroupBox>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace corvane {

/// The sending policy's controls on the options page of the delivery account wizard: how many
/// connections send side by side, the pauses before each retry of a temporary failure, and
/// what a permanent refusal of a recipient does. Global, like the other options of the page.
class SendingPolicyBox : public QGroupBox
{
    Q_OBJECT
public:
    explicit SendingPolicyBox(QWidget* parent = nullptr);

    QSpinBox* spnConnections = nullptr;
    QLineEdit* txtRetryPauses = nullptr;
    QComboBox* cboOnRefusal = nullptr;

    /// Shows the stored policy.
    void load();
    /// True when the pauses are of the right form; otherwise says why (warning box), puts the
    /// focus in the pauses and answers false.
    bool check();
    /// The policy the controls show (call check first); the wizard stores it with the account.
    SendingPolicy policy() const;

    /// The warning for pauses of the wrong form.
    static QString invalidPausesMessage();
};

} // namespace corvane
