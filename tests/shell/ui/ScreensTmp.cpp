/*
 * Opens menus, windows and helper widgets and saves pictures of them as PNG files for looking at.
 * Nothing is asserted, so the run reports no difference in appearance by itself. The pictures go
 * to a fixed folder that must exist beforehand, because QPixmap::save creates no folders. One main
 * window serves all the pictures, so windows opened earlier can still appear in later ones.
 */
#include "shell/ui/frmHelp.h"
#include "shell/ui/frmLicense.h"
#include "shell/ui/frmProg.h"
#include "shell/ui/listMgr_UI.h"
#include "shell/ui/mdiList.h"
#include "support/ui/AppHarness.h"

#include <QMenu>
#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QMdiArea>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::AppHarness;

static void withMenu(AppHarness& app, const char* name, const QString& path)
{
    QMenu* menu = app.main().menu(name);
    // The starting point suits a menu that is not on the bar: the left edge, just below it. For
    // one that is, the loop finds the place under its caption.
    QPoint at(0, app.main().menuBar()->height());
    for (QAction* a : app.main().menuBar()->actions())
        if (a->menu() == menu) at = app.main().menuBar()->actionGeometry(a).bottomLeft();
    menu->popup(app.main().mapToGlobal(at));
    AppHarness::settle();
    // A pop-up menu is a window of its own and is missing from the main window's grab, so it is
    // painted in at its position relative to that window.
    QPixmap shot = app.main().grab();
    QPainter p(&shot);
    p.drawPixmap(app.main().mapFromGlobal(menu->pos()), menu->grab());
    // The painter must let go of the pixmap before it is saved.
    p.end();
    shot.save(path);
    menu->hide();
}

TEST(ScreensTmp, Take)
{
    AppHarness app;
    app.main().resize(1000, 700);
    app.main().showNormal();
    // The size is set again after showNormal(), so that it applies to the normal window and not to
    // the maximised state left by start-up.
    app.main().resize(1000, 700);
    AppHarness::settle();
    withMenu(app, "mnuBroadcast2", "/tmp/shots/main_broadcast.png");
    withMenu(app, "mnuOptions", "/tmp/shots/main_lists.png");
    withMenu(app, "mnuHelp", "/tmp/shots/main_help.png");
    QMenu* edit = app.main().menu("mnuEdit");
    edit->popup(app.main().mapToGlobal(QPoint(100, 100)));
    AppHarness::settle();
    edit->grab().save("/tmp/shots/menu_edit.png");
    edit->hide();

    app.trigger("mnuOnSupport");
    app.main().grab().save("/tmp/shots/main_support.png");
    app.find<QWidget>("frmHelp")->window()->grab().save("/tmp/shots/support.png");
    app.trigger("mnuLicense");
    app.main().grab().save("/tmp/shots/main_license.png");

    frmProg prog;
    prog.Init(3);
    prog.UpdateProgress(1, "Importing line 1 of 3");
    prog.grab().save("/tmp/shots/progress.png");

    QWidget form;
    auto* lay = new QVBoxLayout(&form);
    auto* a = new QLineEdit("focused"); auto* b = new QLineEdit("not focused");
    lay->addWidget(a); lay->addWidget(b);
    QTableView grid; QStandardItemModel model(4, 3);
    for (int r = 0; r < 4; ++r) for (int c = 0; c < 3; ++c) model.setItem(r, c, new QStandardItem(QString("cell %1,%2").arg(r).arg(c)));
    model.setHorizontalHeaderLabels({"EmailAdd", "FirstName", "LastName"});
    grid.setModel(&model);
    listMgr_UI().GridDesign(&grid);
    grid.selectRow(1);
    lay->addWidget(&grid);
    listMgr_UI::attachFocusHighlight(&form);
    form.resize(420, 300);
    form.show();
    // The focus event is sent directly, so the highlight does not depend on the test window being
    // the active one.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(a, &in);
    AppHarness::settle();
    form.grab().save("/tmp/shots/helpers.png");
    // Adding the grid to the layout made the form its parent. Both live on the stack, so the tie
    // is undone before they go out of scope.
    lay->removeWidget(&grid); grid.setParent(nullptr);
}
