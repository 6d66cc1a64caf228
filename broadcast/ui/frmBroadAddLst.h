#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// Adds a list of the catalogue to the manager's group as a list row.
class frmBroadAddLst : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadAddLst(QWidget* parent = nullptr);

    QListWidget* lstName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void ok();

    QStringList m_descriptions;
};

} // namespace corvane
