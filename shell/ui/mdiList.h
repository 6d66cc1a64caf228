#pragma once

#include "shell/ui/MenuRegistry.h"
#include "shell/ui/WindowRoutes.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace corvane {

class FirstSteps;

/// The program's frame: a main window holding the other windows as MDI children, with a
/// toolbar of the commands used most (the menu items themselves), a status bar showing the
/// application folder and the number of lists and members, the full menu bar and the two hidden
/// pop-up menus ("mnuSort", "mnuEdit") that other windows show as context menus. Until the
/// first list exists, the empty main area shows the first steps (FirstSteps). Every menu item
/// runs the command registered in menus() under its objectName; an item without a registered
/// command does nothing. The Edit menu's shortcuts act only where a window adds its actions to its
/// own widgets (they belong to the HTML editor, not to every text box of the program).
class mdiList : public QMainWindow
{
    Q_OBJECT

public:
    explicit mdiList(QWidget* parent = nullptr);
    ~mdiList() override;

    /// The running main window, or nullptr when none exists (service tests, the CLI).
    static mdiList* instance();

    /// Start-up work once the window exists: opens the database (asking for the PostgreSQL
    /// server's password when it lacks one, DatabasePasswordDialog), shows "Corvane ver " + the
    /// version in the caption, centres an active child and deletes the previous mail session
    /// log. A database failure is shown in a warning box; the window stays usable.
    void Load();

    /// The MDI area holding the child windows.
    QMdiArea* mdiArea() const;

    /// Shows w as an MDI child and brings it to the front, placed by CenterChild. A resizable
    /// window opens at the size the user last left it (WindowSizes). A widget that is already
    /// a child is only brought to the front. Closing the child deletes it (WA_DeleteOnClose
    /// is set). Returns its sub-window.
    QMdiSubWindow* showChild(QWidget* w);

    /// The first steps of the main area (FirstSteps).
    FirstSteps* firstSteps() const;
    /// Shows the first steps again, over the open windows (Help, "First steps").
    void showFirstSteps();

    /// The child window (the widget given to showChild) with that objectName, or nullptr.
    QWidget* childWindow(const QString& objectName) const;

    /// The window of class Window that this main window keeps one of (opened by showOwned:
    /// the editors, the list windows, the broadcast manager...), or nullptr while none is open.
    template <class Window> Window* owned() const
    {
        return static_cast<Window*>(ownedWindow(Window::staticMetaObject));
    }
    /// Shows window as a child (showChild) and keeps it as the one of its class (owned), until
    /// it closes. Returns its sub-window.
    QMdiSubWindow* showOwned(QWidget* window);
    /// Brings the window of class Window this main window keeps to the front, or shows a new
    /// one when none is open: one window of the kind at a time. Returns it.
    template <class Window> Window* showSingle()
    {
        Window* window = owned<Window>();
        if (!window)
            window = new Window;
        showOwned(window);
        return window;
    }

    /// Centres child in the main window's client area, lifted 1500 twips above the true
    /// centre, and keeps it wholly inside that area: a child that does not fit goes to the
    /// top-left corner, shrunk to the area when it can be resized (see
    /// ChildPlacement::placeInArea). child may be an MDI child (or the widget inside its
    /// sub-window) or a top-level dialog. Does nothing when the main window is minimised or the
    /// child is minimised or maximised.
    void CenterChild(QWidget* child);

    /// A menu by objectName: a menu-bar menu ("mnuHelp") or a hidden pop-up ("mnuSort",
    /// "mnuEdit"); nullptr when unknown.
    QMenu* menu(const QString& objectName) const;
    /// A menu item by objectName ("mnuCreate", "mnuUndo"); nullptr when unknown.
    QAction* action(const QString& objectName) const;

    /// The menu commands; the subsystems' register functions fill them (see main).
    MenuRegistry& menus();
    /// The routes between the subsystems' windows; the subsystems' register functions fill
    /// them, and the windows that take a route get them from their opener.
    WindowRoutes& routes();
    /// True when a command is registered for that menu item's objectName.
    bool hasCommand(const QString& actionName) const;

    /// Runs the Edit menu's open handler (the command registered as "mnuEdit"), which
    /// sets the Edit items' captions and enabled states. Also runs when the menu opens.
    void prepareEditMenu();

    /// Runs the command registered for a menu item's objectName; false when none is.
    bool runCommand(const QString& actionName);

    /// Shows the window as the user left it when the program last closed (size, place,
    /// maximised or not); maximised on the first start.
    void showAsLeft();

    /// The text the status bar shows beside the application folder (the number of lists and
    /// members); the list windows supply it, and it is asked for again whenever lists or
    /// members change.
    void setStatusCounts(std::function<QString()> counts);
    /// Reads the status bar's texts afresh.
    void refreshStatus();

    /// Brings this window to the front (a second start of the program asks for it).
    void bringToFront();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void registerFrameCommands();
    void fillWindowMenu(QMenu* windows);
    QMenu* addMenu(QMenu* parentMenu, const QString& name, const QString& caption);
    void centreActiveChild();
    QWidget* ownedWindow(const QMetaObject& kind) const;

    MenuRegistry m_menus;
    WindowRoutes m_routes;
    // The windows kept one of a kind, by their class.
    std::map<const QMetaObject*, QPointer<QWidget>> m_owned;
    QMdiArea* m_mdiArea = nullptr;
    QMenu* m_sortMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QLabel* m_folderLabel = nullptr;
    QLabel* m_countLabel = nullptr;
    FirstSteps* m_firstSteps = nullptr;
    std::function<QString()> m_statusCounts;
};

} // namespace corvane
