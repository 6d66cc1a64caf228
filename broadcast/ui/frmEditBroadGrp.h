#pragma once

#include <QDialog>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ListPicker;

/// Edits a broadcast group's description or deletes a group with its entries.
class frmEditBroadGrp : public QDialog
{
    Q_OBJECT
public:
    explicit frmEditBroadGrp(QWidget* parent = nullptr);

    QListWidget* lstName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

    /// Reloads the manager's groups and this window's list; nothing is selected afterwards.
    void RefreshGroups();

private:
    void clickName();
    void ok();
    void remove();

    ListPicker* m_picker = nullptr;
    int m_current = -1; // the row a click made current
};

} // namespace corvane
