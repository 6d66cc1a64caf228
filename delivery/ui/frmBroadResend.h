#pragma once

#include "delivery/SendEngine.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvane {

/// The restart dialog: shows how far the entry in hand got (gEntryTotalSent of
/// gEntryListCount) and opens the broadcast status window either to continue with the
/// members not yet sent or to send to the whole list again.
class frmBroadResend : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadResend(QWidget* parent = nullptr);
    ~frmBroadResend() override;

    QLineEdit* txtTotal = nullptr;
    QLineEdit* txtSent = nullptr;
    QLineEdit* txtBalance = nullptr;
    QRadioButton* optSendBal = nullptr;
    QRadioButton* optSendAll = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSend = nullptr;

    /// Sets the mode words for the chosen option and shows the status window modally, sending
    /// the balance or the whole list again.
    void Send();

    /// How the status window is shown (tests replace it to avoid a nested modal loop).
    static void setStatusWindowOpener(void (*opener)(QWidget* parent, SendMode mode));
};

} // namespace corvane
