#pragma once

#include "broadcast/EntryService.h"
#include "preflight/Preflight.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace corvane {

/// "Check before sending": the preflight of one broadcast entry, one row per check (result,
/// check, what was found and what to do), run when the window opens and again on "Check
/// again".
class frmPreflight : public QDialog
{
    Q_OBJECT
public:
    explicit frmPreflight(const EntryKey& entry, QWidget* parent = nullptr);

    /// Runs the checks and shows their findings (a wait cursor meanwhile).
    void runChecks();
    const QList<PreflightFinding>& findings() const { return m_findings; }

    QLabel* lblSummary = nullptr;
    QTableWidget* tblChecks = nullptr;
    QPushButton* cmdCheck = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void showFindings(const QList<PreflightFinding>& findings);

    EntryKey m_entry;
    QList<PreflightFinding> m_findings;
};

} // namespace corvane
