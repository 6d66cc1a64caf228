#pragma once

#include "broadcast/EntryService.h"
#include "preflight/Preflight.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace corvane {

/// "Check before sending": the preflight of one broadcast entry, one row per check (result,
/// check, what was found and what to do), run when the window opens and again on "Check
/// again". The chosen row's whole text stands below the grid, where it can be selected, and
/// "Copy record" puts the DNS record it asks for on the clipboard.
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
    QPlainTextEdit* txtDetail = nullptr;
    QPushButton* cmdCopyRecord = nullptr;
    QPushButton* cmdCheck = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void showFindings(const QList<PreflightFinding>& findings);
    void showChosen();
    void copyRecord();

    EntryKey m_entry;
    QList<PreflightFinding> m_findings;
};

} // namespace corvane
