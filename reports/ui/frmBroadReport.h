#pragma once

#include "broadcast/EntryService.h"

#include <QDialog>

class QChartView;
class QLabel;
class QPushButton;

namespace corvane {

/// The report of a broadcast entry: what its runs did and what came back (sent, skipped,
/// refused, retried, bounced, complaints, unsubscribed), the copies sent per minute as a line
/// and the outcome per recipient domain (the ten largest) as bars.
class frmBroadReport : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadReport(const EntryKey& entry, QWidget* parent = nullptr);

    /// Reads the figures again and redraws the charts.
    void reload();

    QLabel* txtSent = nullptr;
    QLabel* txtSkipped = nullptr;
    QLabel* txtRefused = nullptr;
    QLabel* txtRetried = nullptr;
    QLabel* txtBounced = nullptr;
    QLabel* txtComplaints = nullptr;
    QLabel* txtUnsubscribed = nullptr;
    QLabel* lblPeriod = nullptr;
    /// Copies per day, and when the rest goes under the account's sending plan (hidden when
    /// there is neither).
    QLabel* lblPlan = nullptr;
    QChartView* chtRate = nullptr;
    QChartView* chtDomains = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void showPlan();
    void drawRate();
    void drawDomains();

    EntryKey m_entry;
};

} // namespace corvane
