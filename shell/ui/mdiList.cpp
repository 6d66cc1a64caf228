#include "shell/ui/mdiList.h"

#include "core/AppFolder.h"
#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/DatabaseLocation.h"
#include "shell/ChildPlacement.h"
#include "shell/ProgramInfo.h"
#include "shell/ui/ChildWindowKeys.h"
#include "shell/ui/ContextMenuKeys.h"
#include "shell/ui/DatabasePasswordDialog.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/FirstSteps.h"
#include "shell/ui/Icons.h"
#include "shell/ui/WindowSizes.h"
#include "shell/ui/WindowToolbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <vector>

// The built-in resources (the icon) live in the windows library; a static library's resources
// register only when something refers to them.
static void initResources()
{
    // The macro declares a function of the global namespace, so it has to be expanded outside
    // namespace corvane; that is why this helper stands above it.
    Q_INIT_RESOURCE(corvane);
}

namespace corvane {
namespace {

// Set at the end of the constructor, so a window under construction is not yet reachable through
// instance().
mdiList* g_instance = nullptr;

// One line of a menu: an item (name, caption, shortcut) or, with an empty name, a separator.
// The "&" before a letter of a caption is its mnemonic (Alt+letter), not part of the text.
struct MenuItem
{
    // Becomes the action's objectName, and with it the key for runCommand, action() and the icon.
    // Renaming it here means renaming the registered command too.
    const char* name;
    const char* caption;
    const char* shortcut = "";
};

struct MenuDefinition
{
    const char* name;
    const char* caption;
    // False makes a pop-up owned by the frame but absent from the menu bar. buildMenus stores it
    // in m_sortMenu when it is named "mnuSort" and in m_editMenu otherwise, a choice that fits
    // exactly two such menus.
    bool onMenuBar;
    std::vector<MenuItem> items;
};

const MenuItem Separator{"", ""};

const std::vector<MenuDefinition>& menuTree()
{
    static const std::vector<MenuDefinition> tree{
        {"mnuFile", "&File", true, {{"mnuQuit", "&Quit", "Ctrl+Q"}}},
        {"mnuBroadcast2",
         "&Broadcast Manager",
         true,
         // Separators stand between groups of items, not after each one.
         {{"mnuBroadcast", "&Broadcast Manager"},
          Separator,
          {"mnuCreateGrp", "&Create a broadcast group"},
          {"mnuEditGrp", "&Edit a broadcast group"},
          Separator,
          {"mnuCreateAcc", "Create broadcast &delivery account"},
          {"mnuEditAcc", "Edit broadcast delivery &account"}}},
        {"mnuMsg",
         "&Message Manager",
         true,
         {{"mnuText", "Open/Create new &text message"},
          {"mnuHTML", "Open/Create new &HTML message"},
          Separator,
          {"mnuOpen2", "&Delete message"}}},
        {"mnuOptions",
         "&List Manager",
         true,
         {{"mnuOpen", "&Open a list"},
          {"mnuCreate", "&Create a list"},
          {"mnuDelete", "&Delete a list"},
          Separator,
          {"mnuExport", "&Export a list"},
          {"mnuImport", "&Import data into a list"},
          Separator,
          {"mnuSearch", "&Global search lists"},
          {"mnuMerge", "&Merge a list or find duplicates"},
          {"mnuSuppress", "&Suppressed addresses"}}},
        // The open windows are added under these when the menu opens (fillWindowMenu).
        {"mnuWindow", "&Window", true, {{"mnuCascade", "&Cascade"}, {"mnuTile", "&Tile"}}},
        {"mnuHelp",
         "&Help",
         true,
         {{"mnuProgHlp", "Program &help files"},
          {"mnuFirstSteps", "&First steps"},
          Separator,
          {"mnuLicense", "&Licensing info"},
          {"mnuOnSupport", "&Online support"},
          Separator,
          {"mnuAbout", "&About"}}},
        {"mnuSort",
         "Sort",
         false,
         {{"mnuName", "Sort by &name"}, {"mnuDomain", "Sort by &domain"}}},
        {"mnuEdit",
         "Edit",
         false,
         {{"mnuUndo", "&Undo", "Ctrl+Z"},
          {"mnuRedo", "&Redo", "Ctrl+Y"},
          Separator,
          {"mnuCut", "Cu&t", "Ctrl+X"},
          {"mnuCopy", "&Copy", "Ctrl+C"},
          {"mnuPaste", "&Paste", "Ctrl+V"},
          {"mnuDel", "&Delete", "Del"},
          Separator,
          {"mnuFind", "&Find", "Ctrl+F"},
          {"mnuReplace", "R&eplace", "Ctrl+H"},
          Separator,
          {"mnuSelect", "Select &All", "Ctrl+A"}}},
    };
    return tree;
}

// Climbs from widget through its parents to the sub-window around it; a sub-window passed in is
// its own answer. The climb ends at a top-level window, so a dialog whose parent sits inside a
// child is not taken for part of that child. Gives nullptr for null or when nothing is found.
QMdiSubWindow* subWindowOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w))
            return sub;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

mdiList::mdiList(QWidget* parent)
    : QMainWindow(parent)
{
    initResources();
    setObjectName(QStringLiteral("mdiList"));
    setWindowTitle(QStringLiteral("Corvane"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/corvane.png")));
    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);
    resize(1024, 700);
    // Must come before buildToolBar, which looks the actions up by name and uses them without a
    // null check.
    buildMenus();
    buildToolBar();
    buildStatusBar();
    registerFrameCommands();
    ContextMenuKeys::install();
    // The first steps get only a callback into runCommand, so their commands take the same path
    // and error handling as the menu items.
    m_firstSteps =
        new FirstSteps(m_mdiArea, [this](const QString& command) { runCommand(command); });
    g_instance = this;
}

mdiList::~mdiList()
{
    // Only the registered window clears the pointer; destroying another instance leaves it alone.
    if (g_instance == this)
        g_instance = nullptr;
}

mdiList* mdiList::instance()
{
    return g_instance;
}

void mdiList::buildMenus()
{
    for (const MenuDefinition& definition : menuTree()) {
        const QString caption = QString::fromUtf8(definition.caption);
        QMenu* menu = definition.onMenuBar ? menuBar()->addMenu(caption) : new QMenu(caption, this);
        menu->setObjectName(QString::fromLatin1(definition.name));
        // The action that represents the menu in the bar gets the same name, so action("mnuFile")
        // finds it just as menu("mnuFile") finds the menu.
        menu->menuAction()->setObjectName(menu->objectName());
        for (const MenuItem& item : definition.items) {
            if (*item.name == '\0') {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.caption));
            action->setObjectName(QString::fromLatin1(item.name));
            action->setIcon(Icons::forAction(action->objectName()));
            if (*item.shortcut != '\0')
                action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            // The name is read when the item is triggered, and the handler is looked up then as
            // well. Subsystems can therefore register their commands after the menus are built.
            connect(action, &QAction::triggered, this,
                    [this, action] { runCommand(action->objectName()); });
        }
        // Comparing with a string_view compares the characters; two plain char pointers would
        // compare addresses.
        if (!definition.onMenuBar) {
            (definition.name == std::string_view("mnuSort") ? m_sortMenu : m_editMenu) = menu;
        }
    }
    // m_editMenu was filled in the loop above. Each opening runs the "mnuEdit" command first, so
    // the items' states are current before they are seen.
    connect(m_editMenu, &QMenu::aboutToShow, this, &mdiList::prepareEditMenu);
    QMenu* windows = menu(QStringLiteral("mnuWindow"));
    connect(windows, &QMenu::aboutToShow, this, [this, windows] { fillWindowMenu(windows); });
}

void mdiList::registerFrameCommands()
{
    // Quit only asks the window to close, so closeEvent can still refuse it.
    m_menus.add(QStringLiteral("mnuQuit"), [](mdiList& main) { main.close(); });
    m_menus.add(QStringLiteral("mnuCascade"),
                [](mdiList& main) { main.mdiArea()->cascadeSubWindows(); });
    m_menus.add(QStringLiteral("mnuTile"), [](mdiList& main) { main.mdiArea()->tileSubWindows(); });
}

void mdiList::fillWindowMenu(QMenu* windows)
{
    // Cascade and Tile stay; the list of open windows under them is made afresh each time.
    const QList<QAction*> items = windows->actions();
    // Indexes 0 and 1 are Cascade and Tile. If two windows were listed last time, the menu holds
    // five actions (two fixed, a separator, two windows) and indexes 2 to 4 go.
    for (qsizetype i = 2; i < items.size(); ++i) {
        // removeAction only takes the entry out of the menu; the object would live on as the
        // menu's child, so it is deleted separately, once control is back in the event loop.
        windows->removeAction(items[i]);
        items[i]->deleteLater();
    }
    const QList<QMdiSubWindow*> open = m_mdiArea->subWindowList();
    if (!open.isEmpty())
        windows->addSeparator();
    for (qsizetype i = 0; i < open.size(); ++i) {
        QMdiSubWindow* sub = open[i];
        // "[*]" is Qt's placeholder for the unsaved-changes mark. windowTitle() returns it
        // literally, so it is cut from this copy and the window's own title stays as it is.
        const QString caption = sub->widget()
                                    ? sub->widget()->windowTitle().remove(QStringLiteral("[*]"))
                                    : sub->windowTitle();
        // The first nine are reached by their number.
        const QString text = i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption)
                                   : QStringLiteral("%1 %2").arg(i + 1).arg(caption);
        QAction* item = windows->addAction(text);
        item->setObjectName(QStringLiteral("mnuWindow%1").arg(i + 1));
        item->setCheckable(true);
        // The tick is worked out anew on each opening, so the toggling that a click causes on a
        // checkable item never lasts.
        item->setChecked(sub == m_mdiArea->activeSubWindow());
        // The item outlives the opening of the menu, and its window may close meanwhile. The
        // QPointer then turns null and the click does nothing.
        connect(item, &QAction::triggered, this, [this, target = QPointer<QMdiSubWindow>(sub)] {
            if (target)
                showChild(target->widget() ? target->widget() : target.data());
        });
    }
}

void mdiList::buildToolBar()
{
    auto* bar = addToolBar(QStringLiteral("Commands"));
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The toolbar holds the menu items themselves (with their icons), so a button does what its
    // item does.
    const struct
    {
        const char* item;
        const char* shortText;
    } commands[] = {
        {"mnuOpen", "Open a list"},     {"mnuImport", "Import"},
        {"mnuHTML", "HTML message"},    {"mnuBroadcast", "Broadcast Manager"},
        {"mnuSearch", "Global Search"},
    };
    for (const auto& command : commands) {
        // Each name in the table must exist in menuTree(), as the result is used unchecked.
        QAction* item = action(QString::fromLatin1(command.item));
        // Tool buttons show the icon text when one is set, so the button gets the short wording
        // while the menu keeps its full caption.
        item->setIconText(QString::fromLatin1(command.shortText));
        item->setToolTip(QString(item->text()).remove(QLatin1Char('&')));
        bar->addAction(item);
        // The button exists only after addAction. Skipping the three letters of "mnu" turns
        // "mnuOpen" into "tbOpen", so an item listed here needs that prefix.
        bar->widgetForAction(item)->setObjectName(QStringLiteral("tb") +
                                                  QString::fromLatin1(command.item + 3));
    }
}

void mdiList::buildStatusBar()
{
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("lblAppFolder"));
    m_folderLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("lblCounts"));
    statusBar()->addWidget(m_folderLabel, 1);
    statusBar()->addPermanentWidget(m_countLabel);
    const ChangeNotifier& notifier = ChangeNotifier::instance();
    // Either signal makes refreshStatus call the counts function again; nothing is cached between
    // changes.
    connect(&notifier, &ChangeNotifier::listsChanged, this, &mdiList::refreshStatus);
    connect(&notifier, &ChangeNotifier::membersChanged, this, &mdiList::refreshStatus);
    refreshStatus();
}

void mdiList::setStatusCounts(std::function<QString()> counts)
{
    // An empty function is allowed: refreshStatus then leaves the counts label blank.
    m_statusCounts = std::move(counts);
    refreshStatus();
}

void mdiList::refreshStatus()
{
    m_folderLabel->setText(QStringLiteral("Application folder: ") +
                           QDir::toNativeSeparators(AppFolder::path()));
    QString counts;
    if (m_statusCounts) {
        // The counts are a courtesy: a database that cannot be read leaves them out.
        try {
            counts = m_statusCounts();
        } catch (const std::exception&) {
            counts.clear();
        }
    }
    m_countLabel->setText(counts);
}

void mdiList::Load()
{
    // Either failure returns early, so the log of the previous session is deleted only after a
    // successful start.
    try {
        // A PostgreSQL server that wants a password it lacks gets it asked for here.
        DatabasePasswordDialog::openDatabase(this);
        const ProgramInfo info = ProgramInfo::read();
        // The suffix names the database in use, so the caption is set after the database has been
        // opened.
        setWindowTitle(QStringLiteral("Corvane ver ") + info.ver +
                       DatabaseLocation::captionSuffix(DatabaseLocation::current()));
        centreActiveChild();
        refreshStatus();
        m_firstSteps->refresh();
    } catch (const Error& error) {
        Dialogs::warning(this, error.description());
        return;
    } catch (const std::exception& error) {
        Dialogs::warning(this, QString::fromLocal8Bit(error.what()));
        return;
    }
    // The previous session's log goes; a missing file is no error.
    QFile::remove(AppFolder::file(QStringLiteral("emaillog.txt")));
}

QMdiArea* mdiList::mdiArea() const
{
    return m_mdiArea;
}

QMdiSubWindow* mdiList::showOwned(QWidget* window)
{
    // The key is the object's actual class, while owned() looks up the static class it is given,
    // so a subclass is not found under its base. A second window of the same class takes over the
    // entry.
    m_owned[window->metaObject()] = window;
    return showChild(window);
}

QWidget* mdiList::ownedWindow(const QMetaObject& kind) const
{
    const auto it = m_owned.find(&kind);
    // A class never shown and one whose window has since been deleted both give nullptr, the
    // latter because the QPointer clears itself.
    return it == m_owned.end() ? nullptr : it->second.data();
}

QMdiSubWindow* mdiList::showChild(QWidget* w)
{
    QMdiSubWindow* sub = subWindowOf(w);
    if (!sub || sub->mdiArea() != m_mdiArea) {
        // Closing the window disposes of it, as unloading a child window does.
        w->setAttribute(Qt::WA_DeleteOnClose);
        // A window that chose its own title-bar buttons keeps them; one of a fixed size is a
        // dialog in all but name and gets a dialog's: a title and Close, no minimise or
        // maximise (a minimised one shrinks to a strip with its title cut).
        Qt::WindowFlags hints = (w->windowFlags() & Qt::CustomizeWindowHint)
                                    ? w->windowFlags() & ~Qt::WindowType_Mask
                                    : Qt::WindowFlags();
        if (!hints && !WindowSizes::isResizable(w))
            hints = Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint;
        // A window that chose its opening size keeps it; the frame would otherwise shrink it
        // to its layout's minimum (a menu folded behind "»", a grid cut off).
        const QSize chosen = w->testAttribute(Qt::WA_Resized) ? w->size() : QSize();
        sub = m_mdiArea->addSubWindow(w, hints);
        ChildWindowKeys::attach(w);
        sub->adjustSize();
        if (chosen.isValid())
            sub->resize(sub->size() + (chosen - w->size()).expandedTo(QSize(0, 0)));
        w->show();
        sub->show();
        // Once shown, the frame's own margins are known.
        WindowSizes::keep(w, sub);
        CenterChild(sub);
    }
    if (sub->isMinimized())
        sub->showNormal();
    sub->show();
    m_mdiArea->setActiveSubWindow(sub);
    sub->raise();
    return sub;
}

FirstSteps* mdiList::firstSteps() const
{
    return m_firstSteps;
}

void mdiList::showFirstSteps()
{
    m_firstSteps->showAgain();
}

QWidget* mdiList::childWindow(const QString& objectName) const
{
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == objectName)
            return sub->widget();
    }
    return nullptr;
}

void mdiList::CenterChild(QWidget* child)
{
    if (!child || isMinimized())
        return;
    // Inside the MDI area the whole sub-window is moved, not the widget in it; anything else is
    // placed by its top-level window.
    QWidget* target = subWindowOf(child);
    if (!target)
        target = child->window();
    if (target->isMinimized() || target->isMaximized())
        return;
    // A sub-window's frame or a dialog's title bar is part of what must fit.
    const QSize frame = target->isWindow() ? target->frameGeometry().size() : target->size();
    // Zero for a sub-window, whose size already includes its frame. A dialog of 400 x 300 with an
    // outer frame of 416 x 339 gives 16 x 39.
    const QSize decoration = frame - target->size();
    const QWidget* content = target;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(target); sub && sub->widget())
        content = sub->widget();
    // A window that cannot be resized reports its current outer size as its minimum, which leaves
    // the placement no room to shrink it.
    const QSize minimum =
        WindowSizes::isResizable(content)
            ? target->minimumSizeHint().expandedTo(target->minimumSize()) + decoration
            : frame;
    const QSize area = m_mdiArea->viewport()->size();
    const ChildPlacement::Placement place =
        ChildPlacement::placeInArea({area.width(), area.height()}, {frame.width(), frame.height()},
                                    {minimum.width(), minimum.height()});
    // The placement works with outer sizes while resize() takes the inner one, so the decoration
    // comes off again: 416 x 339 returns to 400 x 300.
    const QSize size = QSize(place.width, place.height) - decoration;
    if (size != target->size())
        target->resize(size);
    QPoint topLeft(place.left, place.top);
    // Sub-windows are positioned within the viewport, top-level windows on the screen, so a
    // dialog's position is shifted by the viewport's screen origin.
    if (target->isWindow())
        topLeft += m_mdiArea->viewport()->mapToGlobal(QPoint(0, 0));
    target->move(topLeft);
}

QMenu* mdiList::menu(const QString& objectName) const
{
    return findChild<QMenu*>(objectName);
}

QAction* mdiList::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

void mdiList::prepareEditMenu()
{
    runCommand(QStringLiteral("mnuEdit"));
}

MenuRegistry& mdiList::menus()
{
    return m_menus;
}

WindowRoutes& mdiList::routes()
{
    return m_routes;
}

bool mdiList::hasCommand(const QString& actionName) const
{
    return m_menus.contains(actionName);
}

bool mdiList::runCommand(const QString& actionName)
{
    // True as the result means that a handler was found and run, not that it succeeded: a handler
    // that throws has its message shown and still counts.
    const MenuHandler* handler = m_menus.find(actionName);
    if (!handler)
        return false;
    // A menu command is where window work starts, so its failures are caught here.
    try {
        (*handler)(*this);
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    } catch (const std::exception& error) {
        Dialogs::warning(this, QString::fromLocal8Bit(error.what()));
    }
    return true;
}

void mdiList::showAsLeft()
{
    // restoreGeometry refuses empty or unreadable data, which leads to the maximised start. When
    // it succeeds it also restores the maximised state, which show() keeps.
    if (restoreGeometry(WindowSizes::mainWindowGeometry()))
        show();
    else
        showMaximized();
}

void mdiList::bringToFront()
{
    // Clearing just the minimised bit lets a window that was maximised before come back maximised;
    // showNormal() would lose that.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void mdiList::centreActiveChild()
{
    if (QMdiSubWindow* active = m_mdiArea->activeSubWindow())
        CenterChild(active);
}

void mdiList::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    centreActiveChild();
}

void mdiList::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Children opened while minimised are placed once the window is back.
    if (event->type() == QEvent::WindowStateChange && !isMinimized())
        centreActiveChild();
}

void mdiList::closeEvent(QCloseEvent* event)
{
    // Windows holding unsaved work ask first; a Cancel there leaves every window as it was.
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList()) {
        // The order of the tests matters: close() is reached only for windows with unsaved
        // changes, and its false result means the window refused.
        if (sub->widget() && sub->widget()->isWindowModified() && !sub->close()) {
            event->ignore();
            return;
        }
    }
    m_mdiArea->closeAllSubWindows();
    // A child may refuse (the broadcast status window while it sends); then the program stays.
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // Saved only once nothing can stop the closing any more, so a refused attempt leaves the
    // remembered geometry untouched.
    WindowSizes::rememberMainWindowGeometry(saveGeometry());
    event->accept();
}

} // namespace corvane
