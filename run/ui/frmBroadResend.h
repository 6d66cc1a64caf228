#pragma once

#include "run/SendEngine.h"
#include "run/SendEngineParts.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvane {

/// The restart dialog: shows how far an entry got (totalSent of listCount members; no text
/// reads as 0) and opens the broadcast status window on it either to continue with the
/// members not yet sent or to send to the whole list again, made with the parts given (the real
/// transport and time by default).
class frmBroadResend : public QDialog
{
    Q_OBJECT
public:
    /// How the status window is shown, modally, on the entry in the mode chosen.
    using StatusWindowOpener =
        std::function<void(QWidget* parent, const EntryKey& entry, SendMode mode)>;

    frmBroadResend(const EntryKey& entry, const QString& totalSent, long long listCount,
                   QWidget* parent = nullptr, const SendEngineParts& parts = SendEngineParts());
    ~frmBroadResend() override;

    QLineEdit* txtTotal = nullptr;
    QLineEdit* txtSent = nullptr;
    QLineEdit* txtBalance = nullptr;
    QRadioButton* optSendBal = nullptr;
    QRadioButton* optSendAll = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdSend = nullptr;

    /// Shows the status window modally on the entry, sending the balance or the whole list
    /// again as the option chosen says.
    void Send();

    /// Replaces how this dialog shows the status window (tests avoid a nested modal loop).
    void setStatusWindowOpener(StatusWindowOpener opener);

private:
    StatusWindowOpener statusModal() const;

    EntryKey m_entry;
    SendEngineParts m_parts;
    StatusWindowOpener m_openStatus;
};

} // namespace corvane
