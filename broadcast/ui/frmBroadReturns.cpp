#include "broadcast/ui/frmBroadReturns.h"

#include "broadcast/AccountService.h"
#include "broadcast/ReturnsMailbox.h"
#include "core/ControlEscape.h"
#include "returns/ReturnsProcessor.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmProg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {
namespace {

const QString Title = QStringLiteral("Returns mailbox");

} // namespace

frmBroadReturns::frmBroadReturns(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBroadReturns"));
    setWindowTitle(QStringLiteral("Process returns (bounces and complaints)"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Delivery account:"), this));
    cboAccount = new QComboBox(this);
    cboAccount->setObjectName(QStringLiteral("cboAccount"));
    // Only accounts with a returns mailbox can be processed.
    for (const AccountSummary& account : AccountService::accounts()) {
        // Accounts for which read() yields nothing are left out. The check happens only while the
        // window is built, so a mailbox added later appears when the window is created again.
        if (ReturnsMailbox::read(account.name))
            cboAccount->addItem(account.name);
    }
    top->addWidget(cboAccount, 1);
    chkDryRun = new QCheckBox(QStringLiteral("Only show, change nothing"), this);
    chkDryRun->setObjectName(QStringLiteral("chkDryRun"));
    top->addWidget(chkDryRun);
    cmdProcess = WindowToolbox::button(QStringLiteral("cmdProcess"),
                                       QStringLiteral("Process returns"), this);
    // With at least one item, the combo selects the first by itself, so process() has an account
    // name whenever this button can be pressed.
    cmdProcess->setEnabled(cboAccount->count() > 0);
    top->addWidget(cmdProcess);
    layout->addLayout(top);
    // An empty account list and a disabled button say nothing by themselves.
    lblNoAccount = new QLabel(
        QStringLiteral("No delivery account has a returns mailbox yet. Add one on the page "
                       "\"Returns mailbox\" of a delivery account (Broadcast Manager, Edit "
                       "broadcast delivery account); its returns can then be processed here."),
        this);
    lblNoAccount->setObjectName(QStringLiteral("lblNoAccount"));
    lblNoAccount->setWordWrap(true);
    // Uses the same count as the button above, so the explanation is visible exactly when the
    // button is disabled.
    lblNoAccount->setVisible(cboAccount->count() == 0);
    layout->addWidget(lblNoAccount);

    auto* counts = new QGridLayout;
    // The counters begin at 0 and keep that until the first report arrives.
    lblHard = WindowToolbox::label(QStringLiteral("0"), this, QStringLiteral("lblHard"));
    lblSoft = WindowToolbox::label(QStringLiteral("0"), this, QStringLiteral("lblSoft"));
    lblDelayed = WindowToolbox::label(QStringLiteral("0"), this, QStringLiteral("lblDelayed"));
    lblComplaint = WindowToolbox::label(QStringLiteral("0"), this, QStringLiteral("lblComplaint"));
    lblUnsubscribed =
        WindowToolbox::label(QStringLiteral("0"), this, QStringLiteral("lblUnsubscribed"));
    lblUnmatched = WindowToolbox::label(QStringLiteral("0"), this, QStringLiteral("lblUnmatched"));
    lblOther = WindowToolbox::label(QStringLiteral("0"), this, QStringLiteral("lblOther"));
    // The order here sets only the place on screen. showReport() writes to the labels by member,
    // so entries can be moved without changing it.
    const std::pair<QString, QLabel*> captions[] = {
        {QStringLiteral("Hard bounces:"), lblHard},
        {QStringLiteral("Soft bounces:"), lblSoft},
        {QStringLiteral("Delayed:"), lblDelayed},
        {QStringLiteral("Complaints:"), lblComplaint},
        {QStringLiteral("Unsubscribed:"), lblUnsubscribed},
        {QStringLiteral("Unmatched:"), lblUnmatched},
        {QStringLiteral("Not returns:"), lblOther}};
    constexpr int perRow = 4;
    int place = 0;
    for (const auto& [caption, label] : captions) {
        // Each count takes two grid columns, caption then number, with four counts to a row.
        // "Unmatched:" has place 5, so it goes to row 5 / 4 = 1, with its caption in column 2 * (5
        // % 4) = 2 and its number in column 3.
        counts->addWidget(new QLabel(caption, this), place / perRow, 2 * (place % perRow));
        counts->addWidget(label, place / perRow, 2 * (place % perRow) + 1);
        ++place;
    }
    // Column 8 lies behind the last pair and holds nothing. It takes up the spare width, which
    // keeps captions and numbers close together.
    counts->setColumnStretch(2 * perRow, 1);
    layout->addLayout(counts);

    // The column count, the headings below and the cell list in showReport() must agree in number
    // and order.
    grdReturns = new QTableWidget(0, 6, this);
    grdReturns->setObjectName(QStringLiteral("grdReturns"));
    grdReturns->setHorizontalHeaderLabels(
        {QStringLiteral("Address"), QStringLiteral("Kind"), QStringLiteral("Status or reason"),
         QStringLiteral("Lists"), QStringLiteral("Broadcast"), QStringLiteral("Suppressed")});
    grdReturns->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdReturns->setTabKeyNavigation(false); // the arrows go from cell to cell; Tab leaves it
    grdReturns->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdReturns, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    cmdClose = WindowToolbox::button(QStringLiteral("cmdClose"), QStringLiteral("Close"), this);
    bottom->addWidget(cmdClose);
    layout->addLayout(bottom);
    resize(760, 440);

    connect(cmdProcess, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { process(); }, Title));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
}

// The run finishes before showReport() is entered, so a run that throws leaves the previous
// figures in place. The progress window is a local object and must outlive the run, because the
// options carry its reporter.
void frmBroadReturns::process()
{
    ReturnsRunOptions options;
    options.dryRun = chkDryRun->isChecked();
    frmProg progress(this);
    options.progress = progress.reporter();
    showReport(ReturnsProcessor::run(cboAccount->currentText(), options));
}

void frmBroadReturns::showReport(const ReturnsReport& report)
{
    lblHard->setText(QString::number(report.hard));
    lblSoft->setText(QString::number(report.soft));
    lblDelayed->setText(QString::number(report.delayed));
    lblComplaint->setText(QString::number(report.complaint));
    lblUnsubscribed->setText(QString::number(report.unsubscribed));
    lblUnmatched->setText(QString::number(report.unmatched));
    lblOther->setText(QString::number(report.other));
    grdReturns->setRowCount(int(report.lines.size()));
    int row = 0;
    for (const ReturnLine& line : report.lines) {
        const QStringList cells = {
            line.address,  line.word(),
            line.detail(), line.lists.join(QStringLiteral(", ")),
            line.group,    line.suppressed ? QStringLiteral("yes") : QString()};
        for (int column = 0; column < cells.size(); ++column)
            // Addresses and reasons come from strangers' mail: shown as visible text.
            grdReturns->setItem(row, column, new QTableWidgetItem(escapeControls(cells[column])));
        ++row;
    }
    grdReturns->resizeColumnsToContents();
}

} // namespace corvane
