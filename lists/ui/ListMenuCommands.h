#pragma once

#include <QString>

namespace corvane {

class MenuRegistry;
class frmITGList;
class mdiList;

/// Registers the List Manager commands and the "Sort" pop-up's items of the main window.
void registerListMenus(MenuRegistry& menus);
/// "N lists, M members", singular for one.
QString listCountsText(long long lists, long long members);
/// Gives the main window's status bar the number of lists and members ("3 lists, 120
/// members").
void registerListStatus(mdiList& main);
/// Fills the main window's route to the list editor.
void registerListRoutes(mdiList& main);
/// Shows the main window's list editor on list, brought to the front: the one editor the main
/// window keeps, created when none is open. Returns it.
frmITGList* showListEditor(mdiList& main, const QString& list);

} // namespace corvane
