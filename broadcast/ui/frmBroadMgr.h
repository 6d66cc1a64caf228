#pragma once

#include "broadcast/EntryService.h"
#include "shell/ui/WindowRoutes.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QHBoxLayout;
class QKeyEvent;
class QPushButton;
class QLabel;
class QMenu;
class QTableWidget;

namespace corvane {

class frmBroadGrp;

/// The broadcast manager: the group combo, the grid of the group's entries and the menus from
/// which groups, accounts and entries are managed and messages are sent. The entry commands
/// are also buttons acting on the grid's current row, and the keyboard's menu keys open the
/// context menu of the current cell. The main window keeps
/// one; the windows it opens get the entry in hand (the row last right-clicked) from it.
class frmBroadMgr : public QWidget
{
    Q_OBJECT
public:
    /// The command entry at the end of the group combo.
    static QString addGroupEntry();

    /// routes lead to the list editor and the delivery windows (the main window's routes).
    explicit frmBroadMgr(WindowRoutes routes = {}, QWidget* parent = nullptr);
    ~frmBroadMgr() override;

    /// Fills the group combo again (keeping the group it showed) and reloads the grid.
    void LoadGroups();
    /// Loads the grid with the entries of the group the combo shows.
    void LoadEntries();
    /// Reads groups and entries again, keeping the group and the row shown (the manager comes
    /// back to the front: another program may have changed them). Errors are shown.
    void lookAgain();
    /// The group combo fill: every group name, then "---ADD BROADCAST GROUP---".
    void fillGroupCombo();
    /// The group the combo shows ("" for none).
    QString currentGroup() const;
    /// Makes the combo show a group; false when the combo does not hold it.
    bool showGroup(const QString& group);
    void setTotalText(const QString& text);

    /// Checks before viewing, sending or restarting the message of entry (see the manager's
    /// commands).
    bool CheckEntryReady(const BroadcastEntry& entry);
    bool CheckEntryAccount(const BroadcastEntry& entry);

    /// The message row last right-clicked in the "Messages" column (its cells, the group the
    /// combo showed), on which the message menu's commands act.
    const BroadcastEntry& entryInHand() const { return m_entry; }
    /// The list of the row last right-clicked in the "Email Lists" column.
    const QString& selectedList() const { return m_selectedList; }

    /// Runs the grid's right-click for a row and column of the grid's own numbering (row 0 the
    /// heading row, column 0 the row-indicator column); the matching context menu pops up.
    void rightClickCell(int row, int column, const QPoint& globalPos);
    /// Runs the grid's left press for a row and column of the grid's own numbering.
    void leftPressCell(int row, int column);
    /// The text of grid cell (row >= 1, column 1..12), "" outside.
    QString cellText(int row, int column) const;

    QComboBox* itCombo1 = nullptr;
    QPushButton* cmdAddList = nullptr;
    QPushButton* cmdAddMsg = nullptr;
    QPushButton* cmdSend = nullptr;
    QPushButton* cmdRestart = nullptr;
    QPushButton* cmdEmptyAddList = nullptr; ///< in the body of an empty grid
    QLabel* lblTotal = nullptr;
    QTableWidget* itGrid1 = nullptr;
    QMenu* mnuList = nullptr;
    QAction* mnuAddList = nullptr;
    QAction* mnuOpenList = nullptr;
    QAction* mnuDelLst = nullptr;
    QMenu* mnuMsg = nullptr;
    QAction* mnuAddMsg = nullptr;
    QAction* mnuViewMsg = nullptr;
    QAction* mnuRemoveMsg = nullptr;
    QAction* mnuRestart = nullptr;
    QAction* mnuSend = nullptr;
    QAction* mnuSchedule = nullptr; ///< "Schedule…": the time the entry starts by itself
    QAction* mnuViewBroadDelAcc = nullptr;
    QAction* mnuPreflight = nullptr;
    QAction* mnuSendTest = nullptr;
    QAction* mnuReport = nullptr;
    QAction* mnuPreviewReceived = nullptr;

    /// True when a menu item of this window does something: its own items run a member of
    /// this window, the items that stand for main-window commands need that command to be
    /// registered with the running main window.
    bool hasHandler(const QAction* action) const;

    // Menu commands (also run by the main window's broadcast items).
    void createGroup();
    void editGroups();
    void createAccount();
    void editAccounts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    /// The colour of the row marked by a click (the palette's highlight).
    QColor markColour() const { return palette().color(QPalette::Highlight); }

private:
    void buildMenuBar();
    void buildContextMenus();
    QHBoxLayout* buildCommandRow();
    int currentGridRow() const;
    void addListCommand();
    void addMessageCommand();
    void sendCommand();
    void restartCommand();
    /// Says that the row the buttons act on holds no message.
    void tellNoMessage();
    void placeEmptyGridCommand();
    void keyboardMenu(const QPoint& globalPos);
    bool holdMessageRow(int row);
    bool holdListRow(int row);
    void onComboActivated();
    /// A key press or wheel turn on the group combo; true when it was handled here.
    bool comboInput(QEvent* event);
    /// Opens the group creation window for the command entry, once at a time; closed without
    /// a new group, the combo shows the group it showed before.
    void openGroupWindowFromCombo();
    /// Enter and Delete on the grid's current row: the row's view and remove commands; true
    /// when the key was taken.
    bool rowKey(const QKeyEvent* key);
    /// The group the combo shows, "" for none and for the command entry.
    QString realGroup() const;
    void markRow(int row);
    void clearMarks();
    void showMenu(QMenu* menu, const QPoint& globalPos);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption,
                     std::function<void()> run);
    void addList();
    void addMessage();
    frmBroadGrp* groupWindow();
    void subscribe();
    void refreshAfter(const std::function<void()>& reload);
    void openList();
    void removeList();
    void viewMessage();
    void removeMessage();
    void restartMessage();
    void sendMessage();
    void scheduleMessage();
    void viewAccount();
    void checkBeforeSending();
    void sendTestCopy();
    void showReport();
    void previewAsReceived();
    void openEntryWindow(const WindowRoutes::EntryRoute& route);
    void runMainCommand(const QString& actionName);
    WindowRoutes::Entry routedEntry() const;

    WindowRoutes m_routes;
    QWidget* m_band = nullptr;
    QString m_selectedList;
    QString m_lastGroup;             // the last real group the grid showed
    bool m_steppingCombo = false;    // the combo moves by an arrow key or the wheel
    bool m_parkedOnAddGroup = false; // arrived on the command entry by stepping; Enter opens it
    BroadcastEntry m_entry;
    long long m_entryListCount = 0; // the members of the entry's list
    QSet<const QAction*> m_handledItems;
    QSet<const QAction*> m_mainItems;
};

} // namespace corvane
