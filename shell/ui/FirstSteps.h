#pragma once

#include <QFrame>

#include <functional>

class QMdiArea;

namespace corvane {

/// The first steps shown in the empty main area until the first list exists: create or import
/// a list, write a message, set up a delivery account, send. Each step is a link that runs the
/// menu command opening its window. The panel stays centred in the area and hides while a
/// window is open in it or once a list exists.
class FirstSteps : public QFrame
{
    Q_OBJECT

public:
    /// run is called with the objectName of the menu item whose window a step opens.
    FirstSteps(QMdiArea* area, std::function<void(const QString& command)> run);

    /// Looks again whether the steps are wanted (no list yet, no window open) and shows or
    /// hides them; runs by itself when lists change or windows open and close.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addStep(const QString& name, const QString& title, const QString& description,
                 const QString& command);
    void centre();
    void refreshLater();

    QMdiArea* m_area;
    std::function<void(const QString&)> m_run;
    bool m_refreshQueued = false;
};

} // namespace corvane
