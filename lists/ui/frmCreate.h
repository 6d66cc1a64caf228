#pragma once

#include "shell/ui/listMgr_UI.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// The "Create a list" window. OK adds the list to the catalogue, tells the opener
/// (listCreated) and closes: opened from the menu, the list editor then shows the new list;
/// opened by the import window, that window lists it and chooses it.
class frmCreate : public QWidget
{
    Q_OBJECT

public:
    explicit frmCreate(QWidget* parent = nullptr);

    QLabel* lblBanner = nullptr;
    QLineEdit* txtListName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

signals:
    /// A list was created (its name as stored).
    void listCreated(const QString& name);

private:
    void onOkClicked();

    listMgr_UI m_ui;
};

} // namespace corvane
