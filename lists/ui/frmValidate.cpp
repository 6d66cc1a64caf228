/*
 * Shows what a finished validation plan would delete and carries it out only after a confirmation.
 * The constructor turns the plan's counts into the summary and its steps into table rows, and the
 * plan itself is kept in m_plan. Export and Delete work on that plan and not on the table, so the
 * row limit does not affect them. Cancel and a confirmed Delete both report through finished and
 * then close the window.
 */
#include "lists/ui/frmValidate.h"

#include "core/Error.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace corvane {

frmValidate::frmValidate(ValidationPlan plan, QWidget* parent)
    : QWidget(parent)
    , m_plan(std::move(plan))
{
    setObjectName(QStringLiteral("frmValidate"));
    // Reads m_plan, since the parameter has been moved from by now.
    setWindowTitle(QStringLiteral("Validate - %1").arg(m_plan.list));
    QString summary = QStringLiteral("There are %1 invalid and %2 duplicate emails; these "
                                     "members will be deleted:")
                          .arg(m_plan.invalid)
                          .arg(m_plan.duplicates);
    const qsizetype total = qsizetype(m_plan.steps.size());
    // The hint appears only when rows are left out: 10000 steps are shown in full without it,
    // 10001 bring it up.
    if (total > MaxRows)
        summary += QStringLiteral(" (the first %1 are shown, Export writes all)").arg(MaxRows);
    lblSummary = WindowToolbox::label(summary, this, QStringLiteral("lblSummary"));
    lblSummary->setWordWrap(true);

    // The limit is applied in the wide type before the conversion to int. A plan of 25000 steps
    // gives 10000 rows, an empty one gives none.
    const int rows = int(std::min<qsizetype>(total, MaxRows));
    lstDelete = new QTableWidget(rows, 2, this);
    lstDelete->setObjectName(QStringLiteral("lstDelete"));
    lstDelete->setHorizontalHeaderLabels(
        {QStringLiteral("Email Address"), QStringLiteral("Reason")});
    lstDelete->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstDelete->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstDelete->verticalHeader()->hide();
    lstDelete->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int row = 0; row < rows; ++row) {
        const ValidationPlan::Step& step = m_plan.steps[std::size_t(row)];
        lstDelete->setItem(row, 0, new QTableWidgetItem(step.address));
        lstDelete->setItem(row, 1, new QTableWidgetItem(ValidationService::reasonText(step)));
    }

    cmdExport =
        WindowToolbox::button(QStringLiteral("cmdExport"), QStringLiteral("&Export..."), this);
    cmdDelete =
        WindowToolbox::button(QStringLiteral("cmdDelete"), QStringLiteral("&Delete..."), this);
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdExport);
    buttons->addStretch();
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSummary);
    layout->addWidget(lstDelete, 1);
    layout->addLayout(buttons);
    resize(WindowToolbox::px(7200), WindowToolbox::px(6000));

    connect(cmdExport, &QPushButton::clicked, this, &frmValidate::onExportClicked);
    connect(cmdDelete, &QPushButton::clicked, this, &frmValidate::onDeleteClicked);
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        emit finished(false);
        WindowToolbox::closeWindow(this);
    });
}

void frmValidate::onExportClicked()
{
    const QString filter = QStringLiteral("CSV File (*.csv)");
    // The filter is passed a second time so that the chosen name can get the extension belonging
    // to it.
    const QString path = Dialogs::withFilterExtension(
        Dialogs::instance().saveFile(this, QStringLiteral("Save List As..."), QString(), filter),
        filter);
    if (path.isEmpty())
        return;
    try {
        // A failed export is reported and the window stays open, with the plan unchanged, so
        // another file can be tried.
        ValidationService::exportPlan(m_plan, path);
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmValidate::onDeleteClicked()
{
    // Answering no returns without emitting finished, and the window stays open for another look
    // or an export.
    if (!Dialogs::ask(this, QStringLiteral("There are %1 invalid and %2 duplicate emails, "
                                           "delete it?")
                                .arg(m_plan.invalid)
                                .arg(m_plan.duplicates)))
        return;
    bool deleted = false;
    try {
        ValidationService::apply(m_plan);
        // Set only once apply has returned. If apply throws, the error is shown, finished reports
        // false and the window closes all the same.
        deleted = true;
        Dialogs::info(this, QStringLiteral("Validate completed."));
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    emit finished(deleted);
    WindowToolbox::closeWindow(this);
}

} // namespace corvane
