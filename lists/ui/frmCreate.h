#pragma once

#include "shell/ui/listMgr_UI.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// The "Create a list" window. OK adds the list to the catalogue and, in the ordinary mode,
/// opens the list editor on it. In import mode (gMode "import" when OK is pressed, set by the
/// import window) it refreshes the import window's lists instead and emits listCreated, which
/// any opener may connect to. Closing it in import mode clears gMode.
class frmCreate : public QWidget
{
    Q_OBJECT

public:
    explicit frmCreate(QWidget* parent = nullptr);

    /// Opens the create window (one at a time) and returns it.
    static frmCreate* open();

    QLabel* lblBanner = nullptr;
    QLineEdit* txtListName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

signals:
    /// A list was created (its name as stored); importMode tells which mode the window was in.
    void listCreated(const QString& name, bool importMode);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cmdOK_Click();

    listMgr_UI m_ui;
};

} // namespace corvane
