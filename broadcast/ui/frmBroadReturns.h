#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace corvane {

struct ReturnsReport;

/// Processes the returns mailbox of a delivery account (Broadcast Manager → Options) with a
/// progress dialog, then shows what came back: the counts per kind (unmatched findings apart)
/// and each address with its kind, status or reason, the lists that hold it and the broadcast
/// it answered.
class frmBroadReturns : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadReturns(QWidget* parent = nullptr);

    QComboBox* cboAccount = nullptr;
    QCheckBox* chkDryRun = nullptr;
    QPushButton* cmdProcess = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblHard = nullptr;
    QLabel* lblSoft = nullptr;
    QLabel* lblDelayed = nullptr;
    QLabel* lblComplaint = nullptr;
    QLabel* lblUnsubscribed = nullptr;
    QLabel* lblUnmatched = nullptr;
    QLabel* lblOther = nullptr;
    /// Says why nothing can be processed while no account has a returns mailbox.
    QLabel* lblNoAccount = nullptr;
    QTableWidget* grdReturns = nullptr;

private:
    void process();
    void showReport(const ReturnsReport& report);
};

} // namespace corvane
