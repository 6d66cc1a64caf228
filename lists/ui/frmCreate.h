#pragma once

#include "shell/ui/listMgr_UI.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// The "Create a list" window. OK adds the list to the catalogue and, in the ordinary mode,
/// opens the list editor on it. In import mode (asked for by the import window when it opens
/// this window) it only emits listCreated, to which the import window listens to reload its
/// lists. Closing the window ends import mode, so a later creation from a menu is ordinary.
class frmCreate : public QWidget
{
    Q_OBJECT

public:
    /// What OK does after creating the list.
    enum class Mode {
        Ordinary, ///< opens the list editor on the new list
        Import,   ///< leaves it to the import window that opened this one
    };

    explicit frmCreate(QWidget* parent = nullptr);

    /// Opens the create window (one at a time) in that mode and returns it.
    static frmCreate* open(Mode mode = Mode::Ordinary);
    /// The mode OK will act in.
    Mode mode() const { return m_mode; }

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
    Mode m_mode = Mode::Ordinary;
};

} // namespace corvane
