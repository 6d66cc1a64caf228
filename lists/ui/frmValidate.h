#pragma once

#include "lists/ValidationService.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

namespace corvane {

/// The members a validation would delete, to look at (and export) before deleting: the
/// addresses with their reason. "Delete..." asks the question of the list editor's Validate
/// and on Yes deletes; "Cancel" closes without changing anything.
class frmValidate : public QWidget
{
    Q_OBJECT

public:
    /// Rows the table shows at most; an export writes every member of the plan.
    static constexpr int MaxRows = 10000;

    explicit frmValidate(ValidationPlan plan, QWidget* parent = nullptr);

    QLabel* lblSummary = nullptr;
    QTableWidget* lstDelete = nullptr; // address, reason
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdCancel = nullptr;

signals:
    /// The review ended: deleted tells whether the members were deleted.
    void finished(bool deleted);

private:
    void onExportClicked();
    void onDeleteClicked();

    ValidationPlan m_plan;
};

} // namespace corvane
