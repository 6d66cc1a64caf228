#pragma once

#include <QDialog>
#include <QString>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ListPicker;

/// Adds a list of the catalogue to a broadcast group (the manager's) as a list row.
class frmBroadAddLst : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadAddLst(const QString& group, QWidget* parent = nullptr);

    QListWidget* lstName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void ok();

    QString m_group;
    ListPicker* m_picker = nullptr;
};

} // namespace corvane
