/*
 * Builds the real main window with its wiring inside a test and drives it by object names, as a
 * user would by menu, mouse and keyboard. Actions, clicks and typing each end in settle(), so
 * their queued effects are done before the test looks at the result. Links the program opens are
 * collected in a list instead of reaching the desktop, from before the window exists until after
 * it is gone.
 */
#include "support/ui/AppHarness.h"

#include "shell/ui/ApplicationWiring.h"
#include "shell/ui/DesktopLinks.h"
#include "shell/ui/mdiList.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

namespace corvane::test {

AppHarness::AppHarness(Start start, const SendEngineParts& sending)
    : m_links(std::make_shared<QList<QUrl>>())
{
    // Set before the main window is made, so links opened during start are caught too. The lambda
    // shares ownership of the list, and returning true reports the link as opened.
    DesktopLinks::setOpener([links = m_links](const QUrl& url) {
        links->append(url);
        return true;
    });
    m_main = std::make_unique<mdiList>();
    wireApplication(*m_main, sending);
    m_main->showMaximized();
    if (start == Start::Load)
        m_main->Load();
    settle();
}

AppHarness::~AppHarness()
{
    // Children first, as closing the program does, then the main window itself.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // Hidden windows are left alone, and the main window is kept for last.
        if (top != m_main.get() && top->isVisible())
            top->close();
    }
    // The order matters: settle() runs the deletions that closing has queued, and the opener is
    // taken away only then, so links opened while closing are still caught.
    m_main.reset();
    settle();
    DesktopLinks::setOpener({});
}

mdiList& AppHarness::main() const
{
    return *m_main;
}

// False means that no action has this name. A disabled action does nothing when triggered, yet the
// result is true.
bool AppHarness::trigger(const QString& actionName)
{
    QAction* action = m_main->action(actionName);
    if (!action)
        return false;
    action->trigger();
    settle();
    return true;
}

QList<QObject*> AppHarness::findAll(const QString& objectName)
{
    QList<QObject*> found;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        // findChildren() leaves out the widget it is called on, so the window's own name is
        // compared separately.
        if (top->objectName() == objectName)
            found.append(top);
        found.append(top->findChildren<QObject*>(objectName));
    }
    return found;
}

bool AppHarness::click(const QString& objectName)
{
    QWidget* widget = find<QWidget>(objectName);
    if (!widget)
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->click(); // works even where the offscreen platform has not laid it out
    else
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    settle();
    return true;
}

bool AppHarness::type(const QString& objectName, const QString& text)
{
    QWidget* widget = find<QWidget>(objectName);
    if (!widget)
        return false;
    widget->setFocus();
    // Old text is cleared first, so the typed text replaces it; other kinds of widget just receive
    // the keys.
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->clear();
    else if (auto* edit = qobject_cast<QTextEdit*>(widget))
        edit->clear();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        plain->clear();
    QTest::keyClicks(widget, text);
    settle();
    return true;
}

// processEvents() does not carry out deleteLater() requests when called directly, so they are sent
// explicitly; the second pass handles what those deletions posted. Timers that are not yet due are
// not waited for.
void AppHarness::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool AppHarness::screenshot(QWidget* window, const QString& path)
{
    // A null window gives false, as does a failed save; the path's suffix decides the image
    // format.
    return window && window->grab().save(path);
}

QStringList AppHarness::windowCommands(const mdiList& main)
{
    QStringList names;
    for (const QAction* top : main.menuBar()->actions()) {
        // File and Window act on the main window itself.
        const QString menu = top->menu()->objectName();
        if (menu == "mnuFile" || menu == "mnuWindow")
            continue;
        // Looks only at the direct items of each menu, not into submenus, and keeps those the main
        // window has a command for.
        for (const QAction* item : top->menu()->actions()) {
            if (!item->isSeparator() && item->objectName() != "mnuProgHlp" &&
                item->objectName() != "mnuAbout" && item->objectName() != "mnuFirstSteps" &&
                main.hasCommand(item->objectName()))
                names << item->objectName();
        }
    }
    return names;
}

} // namespace corvane::test
