#include "shell/ui/ScreenshotTour.h"

#include "shell/ui/mdiList.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

namespace corvane {
namespace {

void settle()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The window a menu item opened: a dialog in front, else the active child with its frame.
QWidget* openedWindow(mdiList& main)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return main.mdiArea()->activeSubWindow();
}

void closeEverything(mdiList& main)
{
    while (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        settle();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    main.mdiArea()->closeAllSubWindows();
    settle();
}

} // namespace

bool runScreenshotTour(mdiList& main, const QString& folder)
{
    QDir().mkpath(folder);
    // The same picture size on every desktop (under Xvfb no window manager maximises).
    main.showNormal();
    main.resize(1280, 800);
    settle();
    // Menu item, picture name.
    const struct
    {
        const char* item;
        const char* picture;
    } tour[] = {
        {"mnuBroadcast", "broadcast-manager"},
        {"mnuOpen", "open-list"},
        {"mnuCreate", "create-list"},
        {"mnuImport", "import"},
        {"mnuExport", "export"},
        {"mnuSearch", "global-search"},
        {"mnuMerge", "merge"},
        {"mnuSuppress", "suppressed-addresses"},
        {"mnuText", "text-message"},
        {"mnuHTML", "html-message"},
        {"mnuOpen2", "messages"},
        {"mnuCreateGrp", "create-group"},
        {"mnuCreateAcc", "account-wizard"},
        {"mnuOnSupport", "support"},
        {"mnuLicense", "licence"},
        {"mnuAbout", "about"},
    };
    bool saved = true;
    for (const auto& stop : tour) {
        QAction* item = main.action(QString::fromLatin1(stop.item));
        if (!item || !main.hasCommand(item->objectName()))
            continue;
        item->trigger();
        settle();
        if (QWidget* window = openedWindow(main)) {
            const QString file = folder + QStringLiteral("/%1.png").arg(stop.picture);
            saved = window->grab().save(file) && saved;
        }
        closeEverything(main);
    }
    // The list editor opens from the list chooser: its first list, as a double click does.
    if (QAction* open = main.action(QStringLiteral("mnuOpen"))) {
        open->trigger();
        settle();
        QWidget* chooser = main.childWindow(QStringLiteral("frmOpen"));
        auto* names =
            chooser ? chooser->findChild<QListWidget*>(QStringLiteral("lstName")) : nullptr;
        if (names && names->count() > 0) {
            emit names->itemDoubleClicked(names->item(0));
            settle();
        }
    }
    if (QMdiSubWindow* editor = main.mdiArea()->activeSubWindow();
        editor && editor->widget()->objectName() == QStringLiteral("frmITGList")) {
        saved = editor->grab().save(folder + QStringLiteral("/list-editor.png")) && saved;
        // The main window with the list editor open in it.
        saved = main.grab().save(folder + QStringLiteral("/main-window.png")) && saved;
    }
    closeEverything(main);
    saved = main.grab().save(folder + QStringLiteral("/main-window-empty.png")) && saved;
    return saved;
}

} // namespace corvane
