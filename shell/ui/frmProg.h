#pragma once

#include "core/Progress.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace corvane {

/// The progress dialog of long operations (import, export, merge, validation). A caller runs
///     frmProg prog; prog.Init(n);
///     for (...) { prog.UpdateProgress(i, text); if (prog.IsCancel()) break; }
/// and lets it go out of scope (also when the operation throws). While it exists the main
/// window's menus and children are disabled; they are enabled again when it is destroyed.
/// Counts are 64-bit: the bar scales large counts itself.
class frmProg : public QDialog
{
    Q_OBJECT

public:
    /// owner: the window it is centred on; defaults to the running main window.
    explicit frmProg(QWidget* owner = nullptr);
    ~frmProg() override;

    /// Clears the cancel flag and sets the maximum. Does not show the dialog.
    void Init(long long maxValue);
    /// Moves the bar to value (a value above the maximum leaves the bar where it was), shows
    /// description and the percentage (value / maximum, one decimal, " %"), shows the dialog
    /// when hidden and lets pending window events run once, so that Stop is seen.
    void UpdateProgress(long long value, const QString& description);
    /// Progress hooks that drive this dialog: start is Init, a step is UpdateProgress followed
    /// by the Stop test, finishing fills the bar, shows the text and disables Stop. The dialog
    /// must outlive the hooks.
    Progress reporter();
    /// True once the user confirmed Stop.
    bool IsCancel() const { return m_cancel; }

    long long maximum() const { return m_maximum; }
    /// The last value the bar accepted.
    long long value() const { return m_value; }

    QLabel* lblDesc = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* cmdStop = nullptr;

private:
    void onStopClicked();
    void disableMainWindow();
    void restoreMainWindow();

    bool m_cancel = false;
    long long m_maximum = 0;
    long long m_value = 0;
    long long m_barDivisor = 1;
    QPointer<QWidget> m_disabledWindow;
};

} // namespace corvane
