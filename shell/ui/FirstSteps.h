#pragma once

#include <QFrame>

#include <functional>

class QMdiArea;

namespace corvane {

/// The first steps shown in the empty main area: create or import a list, write a message, set
/// up a delivery account, send. Each step is a link that runs the menu command opening its
/// window, and is ticked once it is done. The steps stay a checklist until a first broadcast
/// has been sent; after that they show again when asked for (Help, "First steps"). The panel
/// stays centred in the area and hides while a window is open in it.
class FirstSteps : public QFrame
{
    Q_OBJECT

public:
    /// Which steps are done.
    struct Progress
    {
        bool list = false;    // a list exists
        bool message = false; // a message is put up for sending
        bool account = false; // a delivery account exists
        bool sent = false;    // a broadcast went to at least one member
    };

    /// run is called with the objectName of the menu item whose window a step opens.
    FirstSteps(QMdiArea* area, std::function<void(const QString& command)> run);

    /// Where the steps' progress is read (the subsystems above this one know it); until set,
    /// only the list step is known.
    void setProgress(std::function<Progress()> progress);
    /// Shows the steps again, also after a first broadcast, until the program ends; this once
    /// over the open windows too, until the user goes to one.
    void showAgain();
    /// Looks again whether the steps are wanted (no first broadcast yet or asked for, no window
    /// open), ticks the steps done and shows or hides the panel; runs by itself when the data
    /// change or windows open and close.
    void refresh();
    /// True when the step of that objectName shows as done.
    bool isDone(const QString& stepName) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addStep(const QString& name, const QString& title, const QString& description,
                 const QString& command);
    void centre();
    void refreshLater();
    Progress currentProgress() const;
    void tick(const QString& stepName, bool done);

    QMdiArea* m_area;
    std::function<void(const QString&)> m_run;
    std::function<Progress()> m_progress;
    bool m_refreshQueued = false;
    bool m_askedFor = false;    // shown after a first broadcast too
    bool m_overWindows = false; // shown over the open windows until one is gone to
};

} // namespace corvane
