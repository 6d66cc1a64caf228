#pragma once

#include "run/SendEngineParts.h"
#include "support/ui/ScriptedDialogs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QObject;
class QWidget;

namespace corvane {
class mdiList;
}

namespace corvane::test {

/// Runs the desktop program's main window inside a window test, wired as the program wires it
/// (wireApplication: menu commands, window routes, status counts): on the test's fresh
/// application folder, offscreen, maximised, with scripted message boxes and with links
/// handed to the desktop recorded instead of opened; the windows that send make their engine with
/// the parts given (the real transport and time unless a test hands in its own). Offers menu
/// commands by objectName and
/// finding, clicking and typing into controls by objectName, in every open window.
class AppHarness
{
public:
    enum class Start { Load, NoLoad };

    /// Creates and shows the main window; with Start::Load runs its start-up (database,
    /// caption, log) as the program does.
    explicit AppHarness(Start start = Start::Load,
                        const SendEngineParts& sending = SendEngineParts());
    ~AppHarness();

    mdiList& main() const;
    ScriptedDialogs& dialogs() const { return ScriptedDialogs::get(); }

    /// Triggers the menu item with that objectName, as a click on it does; false when the
    /// main window has no such item.
    bool trigger(const QString& actionName);

    /// The first control with that objectName in any open window (main window, its MDI
    /// children, dialogs), of type T; nullptr when none.
    template <class T = QWidget> T* find(const QString& objectName) const
    {
        for (QObject* candidate : findAll(objectName)) {
            if (T* match = qobject_cast<T*>(candidate))
                return match;
        }
        return nullptr;
    }
    /// Every object with that objectName in any open window.
    static QList<QObject*> findAll(const QString& objectName);

    /// Clicks the control (a left click in its middle); false when there is none.
    bool click(const QString& objectName);
    /// Gives the text box the focus, empties it and types text into it; false when none.
    bool type(const QString& objectName, const QString& text);

    /// Links handed to the desktop since the harness started (help pages, mailto:, web).
    const QList<QUrl>& openedLinks() const { return *m_links; }

    /// Lets pending window events run.
    static void settle();
    /// Saves a picture of a window (for looking at a window while writing it).
    static bool screenshot(QWidget* window, const QString& path);
    /// The objectNames of the menu-bar items that open a child window: every item with a
    /// command except the help file (handed to the desktop), "About" (a modal box), "First
    /// steps" (shown in the main area itself) and the File and Window menus (which act on the
    /// main window).
    static QStringList windowCommands(const mdiList& main);

private:
    std::unique_ptr<mdiList> m_main;
    std::shared_ptr<QList<QUrl>> m_links;
};

} // namespace corvane::test
