/*
 * Shows the findings of a preflight run in a grid and sums them up in one line above it. runChecks
 * fills m_findings and hands the list to showFindings, which rebuilds the rows, picks the row to
 * read first and writes the summary. A change of selection leads to showChosen, which reads
 * m_findings by row number to fill the detail box and to switch the copy button. Grid row n
 * therefore has to stand for m_findings[n], so the list is stored before the grid is touched.
 */
#include "preflight/ui/frmPreflight.h"

#include "core/Error.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {
namespace {

const QString Title = QStringLiteral("Check before sending");

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a level is added. A value outside the three falls through to an invalid QColor.
QColor colourOf(PreflightLevel level)
{
    switch (level) {
    case PreflightLevel::Ok:
        return QColor(0x1b, 0x7f, 0x3b);
    case PreflightLevel::Warn:
        return QColor(0xa6, 0x5e, 0x00);
    case PreflightLevel::Fail:
        return QColor(0xc0, 0x1c, 0x28);
    }
    return {};
}

} // namespace

// Only builds and connects the widgets: the grid stays empty until runChecks is called. The
// widgets are children of the dialog, which deletes them with itself.
frmPreflight::frmPreflight(const EntryKey& entry, QWidget* parent)
    : QDialog(parent)
    , m_entry(entry)
{
    setObjectName(QStringLiteral("frmPreflight"));
    setWindowTitle(Title + QStringLiteral(" - ") + entry.message);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);
    tblChecks = new QTableWidget(0, 3, this);
    tblChecks->setObjectName(QStringLiteral("tblChecks"));
    tblChecks->setHorizontalHeaderLabels({QStringLiteral("Result"), QStringLiteral("Check"),
                                          QStringLiteral("What was found and what to do")});
    tblChecks->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tblChecks->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tblChecks->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    tblChecks->verticalHeader()->hide();
    tblChecks->setWordWrap(true);
    tblChecks->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblChecks->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblChecks->setSelectionMode(QAbstractItemView::SingleSelection);
    txtDetail = new QPlainTextEdit(this);
    txtDetail->setObjectName(QStringLiteral("txtDetail"));
    txtDetail->setReadOnly(true);
    txtDetail->setTabChangesFocus(true);
    // Caps the box at six line heights, so that the grid gets the spare room: a line spacing of 15
    // pixels gives at most 90.
    txtDetail->setMaximumHeight(txtDetail->fontMetrics().lineSpacing() * 6);
    cmdCopyRecord = new QPushButton(QStringLiteral("C&opy record"), this);
    cmdCopyRecord->setObjectName(QStringLiteral("cmdCopyRecord"));
    cmdCopyRecord->setToolTip(QStringLiteral("Copy the DNS record this check asks for, to send "
                                             "to whoever runs the domain's DNS"));
    cmdCopyRecord->setEnabled(false);
    cmdCopyRecord->setAutoDefault(false); // copied on purpose, never by Enter
    cmdCheck = new QPushButton(QStringLiteral("Check again"), this);
    cmdCheck->setObjectName(QStringLiteral("cmdCheck"));
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* buttons = WindowToolbox::buttonRow({cmdCopyRecord, cmdCheck, cmdClose});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(tblChecks, 1);
    layout->addWidget(txtDetail);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(tblChecks, &QTableWidget::itemSelectionChanged, this, &frmPreflight::showChosen);
    connect(cmdCopyRecord, &QPushButton::clicked, this, &frmPreflight::copyRecord);
    connect(cmdCheck, &QPushButton::clicked, this, &frmPreflight::runChecks);
    // Closing always reports Accepted, whatever the checks found, so the dialog's result says
    // nothing about them.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
}

void frmPreflight::runChecks()
{
    // Override cursors stack, so this one stays in force until a matching restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lblSummary->setText(QStringLiteral("Checking the DNS records and the message…"));
    try {
        m_findings = Preflight::run(m_entry);
    } catch (const Error& error) {
        // Restored before the warning opens, so that the message box does not appear under a wait
        // cursor.
        QApplication::restoreOverrideCursor();
        // When run throws, the assignment never happens and the list still holds the previous run.
        // Clearing it keeps old results from passing as current ones.
        m_findings.clear();
        showFindings(m_findings);
        Dialogs::warning(this, error.fullText(), Title);
        return;
    }
    QApplication::restoreOverrideCursor();
    showFindings(m_findings);
}

// The rows come from the argument but showChosen reads m_findings, so the caller must pass that
// list or an equal one.
void frmPreflight::showFindings(const QList<PreflightFinding>& findings)
{
    tblChecks->setRowCount(int(findings.size()));
    int failed = 0;
    int warned = 0;
    for (int row = 0; row < findings.size(); ++row) {
        const PreflightFinding& finding = findings.at(row);
        auto* level = new QTableWidgetItem(Preflight::levelWord(finding.level));
        level->setForeground(colourOf(finding.level));
        QFont bold = level->font();
        bold.setBold(true);
        level->setFont(bold);
        tblChecks->setItem(row, 0, level);
        tblChecks->setItem(row, 1, new QTableWidgetItem(finding.check));
        tblChecks->setItem(row, 2, new QTableWidgetItem(finding.text));
        failed += finding.level == PreflightLevel::Fail ? 1 : 0;
        warned += finding.level == PreflightLevel::Warn ? 1 : 0;
    }
    // Row heights depend on the wrapped texts, so this has to follow the filling of the cells.
    tblChecks->resizeRowsToContents();
    // The first check that wants something done is the one to read first.
    int first = findings.isEmpty() ? -1 : 0;
    // Order decides here, not severity: Ok, Warn, Fail selects row 1, the warning. When all are
    // Ok, row 0 stays chosen.
    for (int row = 0; row < findings.size(); ++row) {
        if (findings.at(row).level != PreflightLevel::Ok) {
            first = row;
            break;
        }
    }
    if (first >= 0)
        tblChecks->selectRow(first);
    // Selecting a row that is already selected emits no signal, yet its finding may be new after a
    // second run. The direct call refreshes the detail and the button then, and empties them when
    // there are no findings.
    showChosen();
    if (findings.isEmpty())
        lblSummary->setText(QStringLiteral("The checks could not be made."));
    else if (failed > 0)
        lblSummary->setText(
            (failed == 1 ? QStringLiteral("1 check failed: receiving providers will hold it "
                                          "against the broadcast. Mend it first.")
                         : QStringLiteral("%1 checks failed: receiving providers will hold "
                                          "them against the broadcast. Mend them first.")
                               .arg(failed)));
    else if (warned > 0)
        lblSummary->setText(
            warned == 1 ? QStringLiteral("No check failed; 1 warning to look at.")
                        : QStringLiteral("No check failed; %1 warnings to look at.").arg(warned));
    else
        lblSummary->setText(QStringLiteral("Every check passed."));
}

void frmPreflight::showChosen()
{
    const int row = tblChecks->currentRow();
    // A current row can remain after its selection is gone, so both are tested. The range test
    // covers -1, which means no current row.
    const bool chosen = row >= 0 && row < m_findings.size() &&
                        !tblChecks->selectionModel()->selectedRows().isEmpty();
    txtDetail->setPlainText(chosen ? m_findings.at(row).text : QString());
    cmdCopyRecord->setEnabled(chosen && !m_findings.at(row).record.isEmpty());
}

void frmPreflight::copyRecord()
{
    const int row = tblChecks->currentRow();
    // Checks the row and record again before indexing; without a record the clipboard keeps its
    // content.
    if (row >= 0 && row < m_findings.size() && !m_findings.at(row).record.isEmpty())
        QApplication::clipboard()->setText(m_findings.at(row).record);
}

} // namespace corvane
