/*
 * Shows the lists and messages of one broadcast group in a grid and runs the commands on them. The
 * combo picks the group and LoadEntries() fills the grid from it. holdListRow() and
 * holdMessageRow() copy the wanted row into m_selectedList or m_entry and set the menu items for
 * it; the row commands then read those members and not the grid, so a hold call has to come first.
 * Windows for sending, testing and reporting are reached through the routes given to the
 * constructor. Change notices from the data layer reload what is shown.
 */
#include "broadcast/ui/frmBroadMgr.h"

#include "broadcast/AccountService.h"
#include "broadcast/EntrySchedule.h"
#include "broadcast/EntryService.h"
#include "broadcast/GroupService.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadAddLst.h"
#include "broadcast/ui/frmBroadAddMsg.h"
#include "broadcast/ui/frmBroadDelEdit.h"
#include "broadcast/ui/frmBroadGrp.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "broadcast/ui/frmBroadReturns.h"
#include "broadcast/ui/frmBroadSchedule.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "broadcast/ui/frmEditBroadGrp.h"
#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "shell/ui/DeleteQuestion.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Icons.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/mdiList.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {
namespace {

const QString Title = QStringLiteral("Broadcast Manager");
// Sizes in this window are written in twips. At 96 pixels an inch, one pixel is 1440 / 96 = 15
// twips; the combo's 2800 become 186 pixels by integer division.
constexpr int TwipsPerPixel = 15;
constexpr int ColumnCount = 12;

// Grid columns 1..11 hold the table's columns in order; 12 the time the entry is scheduled
// to start.
const QStringList TableColumns = {"BroadGroup", "List",       "Message",    "DeliveryAcc",
                                  "Date",       "TotalSent",  "Originator", "To",
                                  "Subject",    "Attachment", "Filename",   "Scheduled"};

// The order has to match TableColumns and the column numbers passed to cellText(), which count
// from 1: list is 2, message 3, account 4, total sent 6 and file name 11.
QStringList cellsOf(const BroadcastEntry& e, const QString& scheduled)
{
    return {e.group,      e.list, e.message, e.deliveryAccount, e.date,     e.totalSent,
            e.originator, e.to,   e.subject, e.attachment,      e.filename, scheduled};
}

// The scheduled time of each of the group's entries, by message row: "2027-02-01 09:00
// Europe/Paris", and its state once it is no longer waiting.
QMap<QString, QString> scheduledTimes(const QString& group)
{
    QMap<QString, QString> times;
    // Taken once, so that the starts are judged against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const ScheduledStart& start : EntrySchedule::all()) {
        if (start.entry.group.compare(group, Qt::CaseInsensitive) != 0)
            continue;
        const EntrySchedule::State state = EntrySchedule::stateOf(start, now);
        QString text = EntrySchedule::timeText(start);
        if (state != EntrySchedule::State::Waiting)
            text += QStringLiteral(" (%1)").arg(EntrySchedule::stateWord(state));
        // The key is list and message in lower case with a line break between them, and
        // LoadEntries() has to build it in the same way. List "News" with message "May.htm" is
        // stored under "news", a line break and "may.htm". A later start with the same key
        // replaces an earlier one.
        times.insert(start.entry.list.toLower() + QLatin1Char('\n') + start.entry.message.toLower(),
                     text);
    }
    return times;
}

void showError(QWidget* parent, const Error& error)
{
    WindowToolbox::showError(parent, error, Title);
}

} // namespace

// The combo item that adds a group is recognised by this text and not by its index, so comparisons
// and the item itself have to take the text from here.
QString frmBroadMgr::addGroupEntry()
{
    return QStringLiteral("---ADD BROADCAST GROUP---");
}

frmBroadMgr::frmBroadMgr(WindowRoutes routes, QWidget* parent)
    : QWidget(parent)
    , m_routes(std::move(routes))
{
    setObjectName(QStringLiteral("frmBroadMgr"));
    setWindowTitle(Title);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    m_band = new QWidget(this);
    m_band->setObjectName(QStringLiteral("picBand"));
    auto* bandLayout = new QHBoxLayout(m_band);
    itCombo1 = new QComboBox(m_band);
    itCombo1->setObjectName(QStringLiteral("itCombo1"));
    itCombo1->setMinimumWidth(2800 / TwipsPerPixel);
    itCombo1->setToolTip(QStringLiteral("Broadcast Group"));
    lblTotal = new QLabel(QStringLiteral("List Records"), m_band);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    WindowToolbox::styleHeading(lblTotal);
    bandLayout->addWidget(itCombo1);
    bandLayout->addWidget(lblTotal, 1);
    layout->addWidget(m_band);
    layout->addLayout(buildCommandRow());

    itGrid1 = new QTableWidget(0, ColumnCount, this);
    itGrid1->setObjectName(QStringLiteral("itGrid1"));
    itGrid1->setToolTip(QStringLiteral("Right click for menu"));
    itGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    itGrid1->setTabKeyNavigation(false); // the arrows go from cell to cell; Tab leaves the grid
    itGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    itGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    itGrid1->verticalHeader()->setFixedWidth(240 / TwipsPerPixel);
    itGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Mouse events of an item view arrive at its viewport and keys at the view itself, so the
    // filter sits on the grid, on its viewport and on the viewport of its header.
    itGrid1->viewport()->installEventFilter(this);
    itGrid1->horizontalHeader()->viewport()->installEventFilter(this);
    itGrid1->installEventFilter(this); // Enter and Delete on a row

    layout->addWidget(itGrid1, 1);
    // An empty group's grid says what to do first.
    cmdEmptyAddList = WindowToolbox::button(
        QStringLiteral("cmdEmptyAddList"), QStringLiteral("Add a list\u2026"), itGrid1->viewport());
    cmdEmptyAddList->hide();
    connect(cmdEmptyAddList, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { addListCommand(); }, Title));
    // Moving to another cell wipes the row mark, which is why eventFilter() sets the current cell
    // first and marks the row afterwards.
    connect(itGrid1, &QTableWidget::currentCellChanged, this, [this] { clearMarks(); });
    // The activated signal comes when the user chooses an item, even the one already shown, and
    // not from setCurrentIndex(), so choices made by the code do not load anything by themselves.
    connect(itCombo1, &QComboBox::activated, this, [this] { onComboActivated(); });
    itCombo1->installEventFilter(this);

    buildMenuBar();
    buildContextMenus();
    subscribe();
    resize(9600 / TwipsPerPixel, 6000 / TwipsPerPixel);
    // Loading comes last because it touches the combo, the label, the grid and the button of the
    // empty grid. A database error is shown and leaves an open window rather than a failed
    // constructor.
    try {
        Connections_DB::OpenDatabase();
        LoadGroups();
    } catch (const Error& error) {
        showError(this, error);
    }
}

// QObject deletes the children after this destructor has run and the members are gone. The
// destroyed signal of a group window would then run the lambda from openGroupWindowFromCombo(),
// which uses itCombo1 and m_lastGroup.
frmBroadMgr::~frmBroadMgr()
{
    // The group window it opened goes with it, without calling back into a manager half gone.
    for (frmBroadGrp* window : findChildren<frmBroadGrp*>())
        disconnect(window, nullptr, this, nullptr);
}

QHBoxLayout* frmBroadMgr::buildCommandRow()
{
    // The entry commands of the context menus, in reach of a click and of the keyboard; they act
    // on the grid's current row.
    auto* row = new QHBoxLayout;
    // Makes one button and stores it in the member passed by reference. The caption goes through
    // fromUtf8() because it can hold an ellipsis, which Latin-1 lacks. The member pointer is
    // captured by value, since the connection outlives this call.
    const auto command = [this, row](QPushButton*& button, const char* name, const char* caption,
                                     const char* icon, void (frmBroadMgr::*run)()) {
        button = WindowToolbox::button(QString::fromLatin1(name), QString::fromUtf8(caption), this);
        button->setIcon(Icons::named(QString::fromLatin1(icon)));
        connect(button, &QPushButton::clicked, this,
                WindowToolbox::guarded(
                    this, [this, run] { (this->*run)(); }, Title));
        row->addWidget(button);
    };
    // Letters clear of the main menu bar's (List, Message...), which share the window's keys.
    command(cmdAddList, "cmdAddList", "&Add a list\u2026", "list-add",
            &frmBroadMgr::addListCommand);
    command(cmdAddMsg, "cmdAddMsg", "Add a messa&ge\u2026", "mail-message-new",
            &frmBroadMgr::addMessageCommand);
    command(cmdSend, "cmdSend", "&Send\u2026", "mail-send", &frmBroadMgr::sendCommand);
    command(cmdRestart, "cmdRestart", "&Restart or resend\u2026", "view-refresh",
            &frmBroadMgr::restartCommand);
    row->addStretch();
    return row;
}

// Rows and columns in this class count from 1, with 0 for the heading, while QTableWidget counts
// from 0. With no current cell currentRow() is -1 and the result is 0; for the third row it is 2
// and the result is 3.
int frmBroadMgr::currentGridRow() const
{
    return itGrid1->currentRow() < 0 ? 0 : itGrid1->currentRow() + 1;
}

// Takes the same path as the context menu. Without a current row it acts as a click on the
// heading, row 0, where adding a list is still on offer.
void frmBroadMgr::addListCommand()
{
    if (holdListRow(currentGridRow()))
        addList();
}

// The list of the current row carries over into the new message through m_entry. From row 0 that
// list is empty, and addMessage() settles it itself.
void frmBroadMgr::addMessageCommand()
{
    if (holdMessageRow(currentGridRow()))
        addMessage();
}

// The buttons never do nothing: where their menu item is off for the row, they do what the
// row allows or say why not.
void frmBroadMgr::sendCommand()
{
    if (!holdMessageRow(currentGridRow()))
        return;
    // holdMessageRow() has just set these items for the current row, so the button follows the
    // same rules as the menu.
    if (mnuSend->isEnabled())
        sendMessage();
    else if (mnuRestart->isEnabled())
        restartMessage(); // sent part way: continue, or send again from the first member
    else
        tellNoMessage();
}

void frmBroadMgr::restartCommand()
{
    if (!holdMessageRow(currentGridRow()))
        return;
    // The count is the text of a grid cell. An empty or unreadable one converts to 0 and counts as
    // not sent.
    const bool sentBefore = m_entry.totalSent.trimmed().toLongLong() > 0;
    // With restart off and view on, a count of 500 opens the resend window, while 0 explains that
    // nothing has been sent yet. A row where both items are off gets the request to choose a
    // message.
    if (mnuRestart->isEnabled() || (mnuViewMsg->isEnabled() && sentBefore))
        restartMessage(); // sent to the end: the window offers to send again
    else if (mnuViewMsg->isEnabled())
        Dialogs::info(this,
                      QStringLiteral("This message has not been sent yet, so there is nothing "
                                     "to restart. Use \"Send\u2026\" to send it."),
                      Title);
    else
        tellNoMessage();
}

void frmBroadMgr::tellNoMessage()
{
    Dialogs::info(this,
                  QStringLiteral("Please choose a message in the grid first, or add one with "
                                 "\"Add a message\u2026\"."),
                  Title);
}

// The button is placed by hand and no layout moves it, so this runs after a load and again when
// the viewport is resized. It shows for a real group without entries, but not when the combo is
// empty or on the item that adds a group.
void frmBroadMgr::placeEmptyGridCommand()
{
    const QString group = currentGroup();
    const bool empty = itGrid1->rowCount() == 0 && !group.isEmpty() && group != addGroupEntry();
    cmdEmptyAddList->setVisible(empty);
    if (!empty)
        return;
    // The size has to be settled before the rectangle is read. The viewport is the button's
    // parent, so the centre needs no conversion of coordinates.
    cmdEmptyAddList->adjustSize();
    QRect place = cmdEmptyAddList->rect();
    place.moveCenter(itGrid1->viewport()->rect().center());
    cmdEmptyAddList->move(place.topLeft());
}

void frmBroadMgr::buildMenuBar()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("mnuBar"));
    layout()->setMenuBar(bar);
    const auto item = [this](QMenu* menu, const QString& name, const QString& caption,
                             std::function<void()> run) {
        return addItem(menu, name, caption, std::move(run));
    };
    QMenu* options = bar->addMenu(QStringLiteral("Broadcast Manager (Options)"));
    options->setObjectName(QStringLiteral("mnuBroadOptions"));
    item(options, "mnuCreateGrp", "Create broadcast group", [this] { createGroup(); });
    options->addSeparator();
    item(options, "mnuEditGrp", "Edit a broadcast group", [this] { editGroups(); });
    options->addSeparator();
    item(options, "mnuCreateAcc", "Create broadcast delivery account", [this] { createAccount(); });
    options->addSeparator();
    item(options, "mnuEditAcc", "Edit broadcast delivery account", [this] { editAccounts(); });
    options->addSeparator();
    item(options, "mnuReturns", "Process returns (bounces and complaints)", [this] {
        WindowToolbox::closeOpen<frmBroadReturns>();
        WindowToolbox::openModal(new frmBroadReturns(this));
    });

    // The other menus run the main window's commands of the same names.
    const auto mainItems = [&](const QString& menuName, const QString& caption,
                               const QList<QPair<QString, QString>>& items) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(menuName);
        for (const auto& entry : items) {
            // Copied into the lambda by value, because entry refers to a list that no longer
            // exists when the item is triggered.
            const QString name = entry.first;
            // Marks the item as one that the main window handles, so hasHandler() asks there and
            // does not settle for the connection made by addItem().
            m_mainItems.insert(
                item(menu, name, entry.second, [this, name] { runMainCommand(name); }));
        }
    };
    mainItems("mnuMsgManager", "Message Manager",
              {{"mnuText", "Open/Create new text message"},
               {"mnuHTML", "Open/Create new HTML message"},
               {"mnuOpen2", "Delete message"}});
    mainItems("mnuListManager", "List Manager",
              {{"mnuOpen", "Open a list"},
               {"mnuCreate", "Create a list"},
               {"mnuDelete", "Delete a list"},
               {"mnuExport", "Export a list"},
               {"mnuImport", "Import data into a list"},
               {"mnuSearch", "Global search list"},
               {"mnuMerge", "Merge a list or find duplicates"}});
    mainItems("mnuHelpMenu", "Help",
              {{"mnuProgHlp", "Program help files"},
               {"mnuLicense", "Licensing info"},
               {"mnuOnSupport", "Online Support"},
               {"mnuAbout", "About"}});
}

// The items are kept in members because their enabled state is set anew for the row before a menu
// opens. Their methods take no row; they work on what the hold methods stored.
void frmBroadMgr::buildContextMenus()
{
    const auto item = [this](QMenu* menu, const QString& name, const QString& caption,
                             void (frmBroadMgr::*run)()) {
        return addItem(menu, name, caption, [this, run] { (this->*run)(); });
    };
    mnuList = new QMenu(this);
    mnuList->setObjectName(QStringLiteral("mnuList"));
    mnuAddList = item(mnuList, "mnuAddList", "Add a list for broadcasting", &frmBroadMgr::addList);
    mnuOpenList =
        item(mnuList, "mnuOpenList", "Open and view this email list", &frmBroadMgr::openList);
    mnuDelLst = item(mnuList, "mnuDelLst", "Remove this list", &frmBroadMgr::removeList);

    mnuMsg = new QMenu(this);
    mnuMsg->setObjectName(QStringLiteral("mnuMsg"));
    mnuAddMsg =
        item(mnuMsg, "mnuAddMsg", "Add a message for broadcasting", &frmBroadMgr::addMessage);
    mnuViewMsg = item(mnuMsg, "mnuViewMsg", "View this message", &frmBroadMgr::viewMessage);
    mnuRemoveMsg = item(mnuMsg, "mnuRemoveMsg", "Remove this message", &frmBroadMgr::removeMessage);
    mnuRestart =
        item(mnuMsg, "mnuRestart", "Restart or resend this message", &frmBroadMgr::restartMessage);
    mnuSend = item(mnuMsg, "mnuSend", "Send this message", &frmBroadMgr::sendMessage);
    mnuSchedule = item(mnuMsg, "mnuSchedule", QStringLiteral("Schedule\u2026"),
                       &frmBroadMgr::scheduleMessage);
    mnuViewBroadDelAcc = item(mnuMsg, "mnuViewBroadDelAcc", "View this broadcast delivery account",
                              &frmBroadMgr::viewAccount);
    mnuMsg->addSeparator();
    mnuPreflight =
        item(mnuMsg, "mnuPreflight", "Check before sending", &frmBroadMgr::checkBeforeSending);
    mnuSendTest = item(mnuMsg, "mnuSendTest", "Send a test copy", &frmBroadMgr::sendTestCopy);
    mnuReport = item(mnuMsg, "mnuReport", "Broadcast report", &frmBroadMgr::showReport);
    mnuPreviewReceived =
        item(mnuMsg, "mnuPreviewReceived", "Preview as received", &frmBroadMgr::previewAsReceived);
}

// The menu bar and the context menus both get their items here. An item made elsewhere would miss
// the wrapping by guarded() and the entry in m_handledItems, and hasHandler() would report it as
// having no handler.
QAction* frmBroadMgr::addItem(QMenu* menu, const QString& name, const QString& caption,
                              std::function<void()> run)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, WindowToolbox::guarded(this, std::move(run), Title));
    m_handledItems.insert(action);
    return action;
}

// An item of this window counts as handled once addItem() has made it. One that stands for a main
// window command needs a main window that knows a command by the item's object name; without a
// main window the answer is false.
bool frmBroadMgr::hasHandler(const QAction* action) const
{
    if (!m_mainItems.contains(action))
        return m_handledItems.contains(action);
    const mdiList* main = mdiList::instance();
    return main && main->hasCommand(action->objectName());
}

void frmBroadMgr::addList()
{
    WindowToolbox::openModal(new frmBroadAddLst(currentGroup(), this));
}

void frmBroadMgr::addMessage()
{
    if (realGroup().isEmpty())
        return; // the heading row of a group that is not there yet
    // The message belongs to one of the group's lists: settled before the file picker, not
    // refused after the whole header has been typed.
    if (m_entry.list.isEmpty()) {
        // Rows of messages repeat the name of their list, so names are collected once, ignoring
        // case. "News" and "news" make one list, which is taken without asking; with "Offers"
        // besides there are two, and the user has to choose.
        QStringList lists;
        for (int row = 1; row <= itGrid1->rowCount(); ++row) {
            if (!lists.contains(cellText(row, 2), Qt::CaseInsensitive))
                lists << cellText(row, 2);
        }
        if (lists.size() != 1) {
            Dialogs::info(this,
                          lists.isEmpty()
                              ? QStringLiteral("Please right click on the Email List column\r\nto "
                                               "insert a list first.")
                              : QStringLiteral("Please choose the list for this message first: "
                                               "click its row in the grid."),
                          Title);
            return;
        }
        m_entry.list = lists.first();
    }
    WindowToolbox::openModal(new frmBroadAddMsg(currentGroup(), m_entry.list, this));
}

void frmBroadMgr::runMainCommand(const QString& actionName)
{
    if (mdiList* main = mdiList::instance())
        main->runCommand(actionName);
}

// Filling an empty combo makes its first item current, so the earlier choice is lost and the
// callers have to select a group afterwards. Signals are blocked so that the refill does not look
// like a choice. The item that adds a group goes last, which leaves index 0 to a group when there
// is one.
void frmBroadMgr::fillGroupCombo()
{
    const QStringList names = GroupService::groupNames();
    const QSignalBlocker block(itCombo1);
    itCombo1->clear();
    itCombo1->addItems(names);
    itCombo1->addItem(addGroupEntry());
}

QString frmBroadMgr::currentGroup() const
{
    return itCombo1->currentText();
}

// Finds the name ignoring case and selects it without loading the grid, which is left to the
// caller. An empty or unknown name returns false and leaves the combo as it is.
bool frmBroadMgr::showGroup(const QString& group)
{
    const int index = itCombo1->findText(group, Qt::MatchFixedString);
    if (index < 0 || group.isEmpty())
        return false;
    const QSignalBlocker block(itCombo1);
    itCombo1->setCurrentIndex(index);
    return true;
}

void frmBroadMgr::setTotalText(const QString& text)
{
    lblTotal->setText(text);
}

void frmBroadMgr::LoadGroups()
{
    // Read before the refill clears the combo, so that the same group can be selected again below.
    const QString shown = currentGroup();
    fillGroupCombo();
    {
        const QSignalBlocker block(itCombo1);
        // The count includes the item that adds a group. Two groups make 3, and the first is
        // selected; a count of 1 means no groups, and -1 leaves the combo empty, so that
        // LoadEntries() does not open the group window unasked.
        itCombo1->setCurrentIndex(itCombo1->count() > 1 ? 0 : -1);
    }
    // If that group is gone, showGroup() changes nothing and the choice made above stands.
    if (!shown.isEmpty())
        showGroup(shown);
    LoadEntries();
}

void frmBroadMgr::lookAgain()
{
    if (currentGroup() == addGroupEntry())
        return; // the group window it opened is still up
    const int row = itGrid1->currentRow();
    const int column = itGrid1->currentColumn();
    refreshAfter([this] { LoadGroups(); });
    // The cell is restored by its position, and not at all when the reload left too few rows. The
    // column is kept from going below 0.
    if (row >= 0 && row < itGrid1->rowCount())
        itGrid1->setCurrentCell(row, std::max(column, 0));
}

void frmBroadMgr::onComboActivated()
{
    // Stepping through the groups by keys passes over the command entry without running it:
    // the user may only be looking; Enter (or a pick from the open list) runs it.
    m_parkedOnAddGroup = m_steppingCombo && currentGroup() == addGroupEntry();
    // No group is shown while the combo rests on this item, so the grid is emptied. m_lastGroup
    // keeps the earlier group for the way back in openGroupWindowFromCombo().
    if (m_parkedOnAddGroup) {
        itGrid1->clearContents();
        itGrid1->setRowCount(0);
        return;
    }
    try {
        LoadEntries();
    } catch (const Error& error) {
        showError(this, error);
    }
}

// True means the event is used up. Wheel turns and stepping keys are passed on to the combo by
// hand with m_steppingCombo set, because activated fires during that call and onComboActivated()
// has to tell a step from a pick. The rollback restores the flag on leaving the block, even after
// an exception.
bool frmBroadMgr::comboInput(QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        const QScopedValueRollback stepping(m_steppingCombo, true);
        // Calling event() directly goes past the event filters; sendEvent() would come back into
        // this method and recurse. The cast picks the public QObject::event(), and the virtual
        // call still runs the combo's own handling.
        static_cast<QObject*>(itCombo1)->event(event);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool altOrCtrl = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (altOrCtrl)
            return false; // Alt+Down opens the list
        {
            const QScopedValueRollback stepping(m_steppingCombo, true);
            static_cast<QObject*>(itCombo1)->event(event);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a real group Enter is left to the combo; on the item that adds one it confirms what
        // stepping had held back.
        if (currentGroup() != addGroupEntry())
            return false;
        m_parkedOnAddGroup = false;
        openGroupWindowFromCombo();
        return true;
    default:
        return false;
    }
}

bool frmBroadMgr::rowKey(const QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool remove = key->key() == Qt::Key_Delete;
    // Other keys, and these with Shift, Ctrl or Alt, go back to the grid. The keypad modifier is
    // masked out because Enter on the number pad carries it.
    if ((!enter && !remove) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    const int row = currentGridRow();
    if (row < 1)
        return false;
    // The row's own first command: a message row views or removes its message, a list row
    // opens or removes its list, as their menus do.
    if (!cellText(row, 3).isEmpty()) {
        // trigger() does nothing on a disabled item, so the state that holdMessageRow() has just
        // set also decides whether the key acts. The key counts as used either way.
        if (holdMessageRow(row))
            (enter ? mnuViewMsg : mnuRemoveMsg)->trigger();
        return true;
    }
    if (!holdListRow(row))
        return true;
    if (enter) {
        mnuOpenList->trigger();
        return true;
    }
    mnuDelLst->trigger(); // asks first, naming the list and its messages
    return true;
}

// Gives an empty name for the item that adds a group, so that callers cover this case and an empty
// combo with one isEmpty() test.
QString frmBroadMgr::realGroup() const
{
    const QString group = currentGroup();
    return group == addGroupEntry() ? QString() : group;
}

void frmBroadMgr::openGroupWindowFromCombo()
{
    // The tag property marks that a group window opened from the combo is still up and keeps a
    // second one from opening. It is cleared when that window is destroyed.
    if (!itCombo1->property("tag").toString().isEmpty())
        return;
    itCombo1->setProperty("tag", QStringLiteral("."));
    frmBroadGrp* window = groupWindow();
    // Waiting for destroyed covers OK, Next and Cancel alike. After a creation the combo already
    // shows the new group and nothing is left to do. Otherwise it still rests on the item that
    // adds one, so the combo goes back to m_lastGroup, or to no selection if that is not found,
    // and the grid is loaded again.
    connect(window, &QObject::destroyed, this, [this] {
        itCombo1->setProperty("tag", QString());
        if (currentGroup() != addGroupEntry())
            return; // a new group is shown
        if (!showGroup(m_lastGroup)) {
            const QSignalBlocker block(itCombo1);
            itCombo1->setCurrentIndex(-1);
        }
        refreshAfter([this] { LoadEntries(); });
    });
    WindowToolbox::openModal(window);
}

// Fills the grid for the group in the combo. On the item that adds a group it opens the group
// window instead, unless the user is stepping past, and leaves the rows untouched.
void frmBroadMgr::LoadEntries()
{
    const QString group = currentGroup();
    if (group == addGroupEntry()) {
        if (!m_parkedOnAddGroup)
            openGroupWindowFromCombo();
        return;
    }
    m_lastGroup = group;
    lblTotal->setText(QStringLiteral("List Records"));
    // Both reads come before the grid is cleared, so an error thrown by either leaves the old rows
    // in place.
    const QList<BroadcastEntry> entries = EntryService::load(group);
    const QMap<QString, QString> scheduled = scheduledTimes(group);

    itGrid1->clearContents();
    itGrid1->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const BroadcastEntry& entry = entries[row];
        // A list row gets an empty scheduled cell. A message row looks its time up with the key
        // that scheduledTimes() builds and stays empty when there is none.
        const QStringList cells = cellsOf(
            entry, entry.isListRow() ? QString()
                                     : scheduled.value(entry.list.toLower() + QLatin1Char('\n') +
                                                       entry.message.toLower()));
        for (int column = 0; column < ColumnCount; ++column)
            itGrid1->setItem(row, column, new QTableWidgetItem(cells[column]));
        // markRow() and clearMarks() colour this item and skip rows that have none. Its empty text
        // also takes the place of the row number Qt would show.
        itGrid1->setVerticalHeaderItem(row, new QTableWidgetItem(QString()));
    }
    QStringList headings = TableColumns;
    headings[1] = QStringLiteral("Email Lists");
    headings[2] = QStringLiteral("Messages");
    headings[4] = QStringLiteral("Date/Time/Sent");
    headings[5] = QStringLiteral("Total Sent");
    headings[11] = QStringLiteral("Scheduled Start");
    itGrid1->setHorizontalHeaderLabels(headings);
    // These numbers count from 1, as in cellText(). Hidden columns are still filled, because
    // holdMessageRow() reads the file name from column 11.
    for (int hidden : {1, 4, 7, 8, 9, 10, 11})
        itGrid1->setColumnHidden(hidden - 1, true);
    // Here the column counts from 0, so 2 is the messages column; 4000 / 15 gives 266 pixels.
    itGrid1->setColumnWidth(2, 4000 / TwipsPerPixel);
    // No heading is cut: a column is at least as wide as its heading needs.
    for (int column = 0; column < itGrid1->columnCount(); ++column) {
        if (itGrid1->isColumnHidden(column))
            continue;
        itGrid1->setColumnWidth(column,
                                std::max(itGrid1->columnWidth(column),
                                         itGrid1->horizontalHeader()->sectionSizeHint(column)));
    }
    clearMarks();
    placeEmptyGridCommand();
}

// Row and column count from 1. The heading row 0 and cells outside the grid give an empty text,
// which lets holdMessageRow(0) build an entry without a list or a message.
QString frmBroadMgr::cellText(int row, int column) const
{
    if (row < 1 || row > itGrid1->rowCount() || column < 1 || column > ColumnCount)
        return QString();
    const QTableWidgetItem* item = itGrid1->item(row - 1, column - 1);
    return item ? item->text() : QString();
}

void frmBroadMgr::clearMarks()
{
    for (int row = 0; row < itGrid1->rowCount(); ++row) {
        if (QTableWidgetItem* item = itGrid1->verticalHeaderItem(row))
            item->setBackground(QBrush()); // the style's own header
    }
}

void frmBroadMgr::markRow(int row)
{
    if (row < 1 || row > itGrid1->rowCount())
        return;
    if (QTableWidgetItem* item = itGrid1->verticalHeaderItem(row - 1))
        item->setBackground(markColour());
}

// Sorts events by the object they were meant for: the combo's go to comboInput(), the grid's keys
// to rowKey(), and those of the two viewports are turned into cell numbers for the click methods.
// Returning true keeps an event from its target.
bool frmBroadMgr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == itCombo1)
        return comboInput(event);
    if (watched == itGrid1) {
        if (event->type() != QEvent::KeyPress)
            return QWidget::eventFilter(watched, event);
        // An exception must not travel through Qt's event dispatch. After an error the key counts
        // as used, so the grid does not act on it as well.
        try {
            return rowKey(static_cast<QKeyEvent*>(event));
        } catch (const Error& error) {
            showError(this, error);
            return true;
        }
    }
    const bool onHeader = watched == itGrid1->horizontalHeader()->viewport();
    if (watched != itGrid1->viewport() && !onHeader)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize && !onHeader)
        placeEmptyGridCommand();
    // A menu asked for by keyboard comes without a mouse button, so it is handled here. One asked
    // for by mouse is passed over, since the button release below opens it.
    if (event->type() == QEvent::ContextMenu && !onHeader &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        keyboardMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->position().toPoint();
    int row = -1;
    int column = -1;
    // Row 0 stands for the heading. Past the last column logicalIndexAt() gives -1, which becomes
    // column 0 and opens no menu.
    if (onHeader) {
        row = 0;
        column = itGrid1->horizontalHeader()->logicalIndexAt(pos) + 1;
    } else if (const QModelIndex index = itGrid1->indexAt(pos); index.isValid()) {
        row = index.row() + 1;
        column = index.column() + 1;
    } else if (mouse->button() == Qt::RightButton) {
        // The body below the rows offers what the lists column's heading offers: adding a list.
        row = 0;
        column = 2;
    }
    try {
        if (event->type() == QEvent::MouseButtonPress) {
            // Setting the current cell clears the marks, so the new mark has to follow it. This
            // runs on the press of either button, which makes the row current before the release
            // of the right button opens its menu.
            if (row >= 1) {
                itGrid1->setCurrentCell(row - 1, column - 1);
                markRow(row);
            }
            if (mouse->button() == Qt::LeftButton)
                leftPressCell(row, column);
        } else if (mouse->button() == Qt::RightButton && row >= 0) {
            rightClickCell(row, column, mouse->globalPosition().toPoint());
        }
    } catch (const Error& error) {
        showError(this, error);
    }
    // The right button on the header ends here. Other presses and releases go on to the view,
    // which still does its own selecting and resizing.
    return onHeader && mouse->button() == Qt::RightButton;
}

void frmBroadMgr::leftPressCell(int row, int column)
{
    if (row < 0)
        return;
    const bool listColumn = column == 2 || column == 3 || column == 5 || column == 6;
    // The list name stands in column 2 of the row, whichever of the four columns was pressed.
    const QString name = listColumn ? cellText(row, 2) : QString();
    try {
        lblTotal->setText(QStringLiteral("%1 contains %2 emails.")
                              .arg(name)
                              .arg(EntryService::memberCount(name)));
    } catch (const Error&) {
        // The label only informs; a failed count leaves it as it was.
    }
}

void frmBroadMgr::showMenu(QMenu* menu, const QPoint& globalPos)
{
    menu->popup(globalPos);
}

void frmBroadMgr::keyboardMenu(const QPoint& globalPos)
{
    // The current cell stands for the clicked one; outside the two menu columns the messages'
    // menu is meant when there are rows, the lists' menu when there are none.
    int column = itGrid1->currentColumn() + 1;
    // With rows present, a current cell in column 5 is taken as column 3. In an empty grid without
    // a current cell the column is -1 + 1 = 0 and becomes 2.
    if (column != 2 && column != 3)
        column = itGrid1->rowCount() > 0 ? 3 : 2;
    const int row = currentGridRow();
    if (row >= 1)
        markRow(row);
    try {
        rightClickCell(row, column, globalPos);
    } catch (const Error& error) {
        showError(this, error);
    }
}

// The hold method runs before the menu opens, since it stores the row and sets the items for it.
// When it refuses, it has already told the user why and no menu appears. Columns other than 2 and
// 3 have no menu.
void frmBroadMgr::rightClickCell(int row, int column, const QPoint& globalPos)
{
    if (row < 0)
        return;
    if (column == 3) {
        if (holdMessageRow(row))
            showMenu(mnuMsg, globalPos);
    } else if (column == 2) {
        if (holdListRow(row))
            showMenu(mnuList, globalPos);
    }
}

// Stores the row in m_entry and sets the message menu to match. An empty grid is refused with a
// message. Row 0 is accepted and gives an entry that names the group but no message, so that a
// message can be added from the heading.
bool frmBroadMgr::holdMessageRow(int row)
{
    if (itGrid1->rowCount() == 0) {
        Dialogs::info(this,
                      QStringLiteral("Please right click on the Email List column\r\nto "
                                     "insert a list first."),
                      Title);
        return false;
    }
    // A fresh entry keeps fields that are not filled here, such as the subject, from carrying over
    // from the row held before.
    m_entry = BroadcastEntry();
    m_entry.group = currentGroup();
    m_entry.message = cellText(row, 3);
    m_entry.filename = cellText(row, 11);
    m_entry.deliveryAccount = cellText(row, 4);
    m_entry.totalSent = cellText(row, 6);
    m_entry.list = cellText(row, 2);
    // Kept in a member because routedEntry() hands the same count on to the send and resend
    // windows.
    m_entryListCount = EntryService::memberCount(m_entry.list);
    const EntryService::MessageMenuState menu = EntryService::messageMenu(
        row, m_entry.message, m_entry.totalSent, QString::number(m_entryListCount));
    mnuViewMsg->setEnabled(menu.view);
    mnuRemoveMsg->setEnabled(menu.remove);
    mnuViewBroadDelAcc->setEnabled(menu.viewAccount);
    mnuRestart->setEnabled(menu.restart);
    mnuSend->setEnabled(menu.send);
    // These commands need a message to work on, so they follow the rule for viewing one.
    for (QAction* entryItem : {mnuSchedule, mnuPreflight, mnuSendTest, mnuReport})
        entryItem->setEnabled(menu.view);
    mnuAddMsg->setEnabled(true);
    return true;
}

// Stores the row's list for openList() and removeList(). Without a real group it refuses with a
// message. Row 0 is the heading and names no list, so there a list can be added but not opened or
// removed.
bool frmBroadMgr::holdListRow(int row)
{
    if (realGroup().isEmpty()) {
        Dialogs::info(this, QStringLiteral("Please select a broadcast group before you continue."),
                      Title);
        return false;
    }
    m_selectedList = cellText(row, 2);
    mnuOpenList->setEnabled(row != 0);
    mnuDelLst->setEnabled(row != 0);
    mnuAddList->setEnabled(true);
    return true;
}

void frmBroadMgr::createGroup()
{
    WindowToolbox::openModal(groupWindow());
}

// Serves the menu and the combo alike; the caller opens the window. The new group is shown as soon
// as it is created, while the group window may still be up.
frmBroadGrp* frmBroadMgr::groupWindow()
{
    auto* window = new frmBroadGrp(this);
    connect(window, &frmBroadGrp::groupCreated, this, [this](const QString& name) {
        lblTotal->setText(QStringLiteral("List Records"));
        // showGroup() finds just the names already in the combo, so this relies on the
        // groupsChanged handler having refilled it by now.
        showGroup(name);
        LoadEntries();
    });
    return window;
}

void frmBroadMgr::subscribe()
{
    const ChangeNotifier& notifier = ChangeNotifier::instance();
    connect(&notifier, &ChangeNotifier::groupsChanged, this,
            [this] { refreshAfter([this] { LoadGroups(); }); });
    connect(&notifier, &ChangeNotifier::entriesChanged, this, [this](const QString& group) {
        const QString shown = currentGroup();
        // Loading entries while the item that adds a group is selected could open the group
        // window.
        if (shown == addGroupEntry())
            return;
        // An empty name in the notice counts as a change that may concern the shown group. A named
        // group reloads the grid when it is the one shown, ignoring case.
        if (group.isEmpty() || group.compare(shown, Qt::CaseInsensitive) == 0)
            refreshAfter([this] { LoadEntries(); });
    });
    // Deleting an account reloads the group combo, keeping the group it shows.
    connect(&notifier, &ChangeNotifier::accountsChanged, this, [this] {
        // Refills the combo without loading the entries, so the grid keeps its rows. If the shown
        // group is no longer found, the combo is left without a selection.
        refreshAfter([this] {
            const QString shown = currentGroup();
            fillGroupCombo();
            if (!showGroup(shown)) {
                const QSignalBlocker block(itCombo1);
                itCombo1->setCurrentIndex(-1);
            }
        });
    });
}

// The reloads run from signal handlers, which an exception must not leave, so an Error is turned
// into a message here.
void frmBroadMgr::refreshAfter(const std::function<void()>& reload)
{
    try {
        reload();
    } catch (const Error& error) {
        showError(this, error);
    }
}

void frmBroadMgr::editGroups()
{
    WindowToolbox::openModal(new frmEditBroadGrp(this));
}

void frmBroadMgr::createAccount()
{
    WindowToolbox::openModal(new frmBroDelAcc(frmBroDelAcc::Flow::CreateFromMenu, {}, this));
}

void frmBroadMgr::editAccounts()
{
    WindowToolbox::closeOpen<frmBroadDelEdit>();
    WindowToolbox::openModal(new frmBroadDelEdit(this));
}

void frmBroadMgr::openList()
{
    // The list may have been deleted since the grid was loaded, so it is looked up again before
    // the editor opens.
    if (!EntryService::listExists(m_selectedList)) {
        Dialogs::warning(this,
                         QStringLiteral("List is no longer found on the database, please select "
                                        "another list."),
                         Title);
        return;
    }
    // A route may be unset, and the command then does nothing.
    if (m_routes.openListEditor)
        m_routes.openListEditor(m_selectedList);
}

void frmBroadMgr::removeList()
{
    // Local copies keep the question, the removal and the closing message on the same list and
    // group, whatever changes while the dialog is open.
    const QString list = m_selectedList;
    const QString group = currentGroup();
    long long messages = 0;
    // Counts the messages that go with the list, from a new read and not from the grid. A
    // comparison adds 1 when it holds, so a list row with three messages gives 3.
    for (const BroadcastEntry& entry : EntryService::load(group))
        messages += !entry.isListRow() && entry.list.compare(list, Qt::CaseInsensitive) == 0;
    const QString question =
        QStringLiteral("Remove the list \"%1\" and its %2 from the broadcast group \"%3\"? "
                       "The record of what was sent for them goes too; the list itself and its "
                       "members stay.")
            .arg(list,
                 DeleteQuestion::counted(messages, QStringLiteral("message"),
                                         QStringLiteral("messages")),
                 group);
    if (!DeleteQuestion::confirm(this, question, QStringLiteral("Remove a list")))
        return;
    EntryService::removeList(group, list);
    Dialogs::info(this,
                  QStringLiteral("The list %1 has been deleted successfully.")
                      .arg(Connections_DB::Quote(list)),
                  QStringLiteral("Delete List"));
}

void frmBroadMgr::viewMessage()
{
    if (!CheckEntryReady(m_entry))
        return;
    BroadcastEntry entry = m_entry;
    entry.group = currentGroup();
    WindowToolbox::openModal(new frmBroadMsg(frmBroadMsg::Mode::View, entry, this));
}

void frmBroadMgr::removeMessage()
{
    // A held entry without a file name has no message to remove, as when the heading was clicked.
    if (m_entry.filename.isEmpty()) {
        Dialogs::warning(this,
                         QStringLiteral("Please click on the message that you'd like to be "
                                        "deleted."),
                         Title);
        return;
    }
    const long long sent = m_entry.totalSent.toLongLong();
    const QString question =
        QStringLiteral("Remove the message \"%1\" of the list \"%2\" from the broadcast group, "
                       "with the record of its %3?\r\n\r\nMessages removed from broadcast group "
                       "does not\r\naffect the original residing in their folders or files.")
            .arg(m_entry.message, m_entry.list,
                 DeleteQuestion::counted(sent, QStringLiteral("copy sent"),
                                         QStringLiteral("copies sent")));
    if (!DeleteQuestion::confirm(this, question, QStringLiteral("Remove a message")))
        return;
    // The list is part of the key, so the same message added to another list of the group is a
    // different entry.
    EntryService::removeMessage({currentGroup(), m_entry.list, m_entry.message});
}

// Packs the held row for the send and resend windows. The member count is the one holdMessageRow()
// took, not a new one.
WindowRoutes::Entry frmBroadMgr::routedEntry() const
{
    return {m_entry.group, m_entry.list, m_entry.message, m_entry.totalSent, m_entryListCount};
}

void frmBroadMgr::restartMessage()
{
    // The account is checked second because a failure there opens a window to choose another one,
    // which is of no use while the message itself is not ready.
    if (!CheckEntryReady(m_entry) || !CheckEntryAccount(m_entry))
        return;
    if (m_routes.openResendWindow)
        m_routes.openResendWindow(this, routedEntry());
}

void frmBroadMgr::sendMessage()
{
    if (!CheckEntryReady(m_entry) || !CheckEntryAccount(m_entry))
        return;
    // Sending from the first member again repeats every copy: only when the user says so.
    const QString question =
        EntryService::sendAgainQuestion({currentGroup(), m_entry.list, m_entry.message});
    // An empty text means there is nothing to confirm and the send window opens straight away.
    // Otherwise a refusal ends the command before any window opens.
    if (!question.isEmpty() &&
        !Dialogs::ask(this, question, QStringLiteral("Send this message"), false))
        return;
    if (m_routes.openSendWindow)
        m_routes.openSendWindow(this, routedEntry());
}

// The group comes from the combo, the list and message from the held entry. A route that is not
// set is passed over.
void frmBroadMgr::openEntryWindow(const WindowRoutes::EntryRoute& route)
{
    if (route)
        route(this, currentGroup(), m_entry.list, m_entry.message);
}

void frmBroadMgr::checkBeforeSending()
{
    if (CheckEntryReady(m_entry) && CheckEntryAccount(m_entry))
        openEntryWindow(m_routes.openPreflightWindow);
}

void frmBroadMgr::sendTestCopy()
{
    if (CheckEntryReady(m_entry) && CheckEntryAccount(m_entry))
        openEntryWindow(m_routes.openTestCopyWindow);
}

void frmBroadMgr::scheduleMessage()
{
    if (CheckEntryReady(m_entry) && CheckEntryAccount(m_entry))
        WindowToolbox::openModal(new frmBroadSchedule(m_entry.key(), this));
}

void frmBroadMgr::showReport()
{
    // Skips the two checks that sending and testing make, so the report still opens when the
    // message file or the delivery account is gone.
    openEntryWindow(m_routes.openReportWindow);
}

void frmBroadMgr::previewAsReceived()
{
    if (CheckEntryReady(m_entry) && CheckEntryAccount(m_entry))
        openEntryWindow(m_routes.openReceivedPreviewWindow);
}

void frmBroadMgr::viewAccount()
{
    // An entry without an account ends silently. One whose account was deleted is led by
    // CheckEntryAccount() to the choice of a new one.
    if (m_entry.deliveryAccount.isEmpty() || !CheckEntryAccount(m_entry))
        return;
    BroadcastEntry entry = m_entry;
    // The wizard gets the name as AccountService holds it; when nothing is found, the text from
    // the grid is kept.
    if (const std::optional<DeliveryAccount> account = AccountService::find(entry.deliveryAccount))
        entry.deliveryAccount = account->name;
    WindowToolbox::openModal(new frmBroDelAcc(frmBroDelAcc::Flow::View, entry, this));
}

// True lets the command go on. A missing message or file is told to the user. Without a group the
// first real one in the combo is selected and the command ends without a message, so the user has
// to start it again.
bool frmBroadMgr::CheckEntryReady(const BroadcastEntry& entry)
{
    // The entry that adds a group is no group.
    const QString group = currentGroup() == addGroupEntry() ? QString() : currentGroup();
    const EntryService::Readiness readiness = EntryService::checkReady(entry.filename, group);
    switch (readiness) {
    case EntryService::Readiness::Ready:
        return true;
    case EntryService::Readiness::NoMessage:
    case EntryService::Readiness::MissingFile:
        Dialogs::warning(this, EntryService::readinessMessage(readiness), Title);
        return false;
    case EntryService::Readiness::NoGroup:
        break;
    }
    // With "Alpha", "Beta" and the item that adds a group, index 0 is selected. With that item
    // alone the loop finds nothing and the warning below follows.
    for (int index = 0; index < itCombo1->count(); ++index) {
        if (itCombo1->itemText(index) != addGroupEntry()) {
            const QSignalBlocker block(itCombo1);
            itCombo1->setCurrentIndex(index);
            return false;
        }
    }
    Dialogs::warning(this, EntryService::readinessMessage(readiness));
    return false;
}

bool frmBroadMgr::CheckEntryAccount(const BroadcastEntry& entry)
{
    if (EntryService::checkAccount(entry.deliveryAccount))
        return true;
    Dialogs::warning(this,
                     QStringLiteral("The delivery account for this message was deleted, click "
                                    "'OK'\r\nto choose a new delivery account."),
                     QStringLiteral("Delivery Account"));
    WindowToolbox::openModal(
        new frmBroadSelDelAcc(frmBroadSelDelAcc::Flow::ReplaceAccount, entry, this));
    // False even when a new account gets chosen: the command that asked stops here, and starting
    // it again reads the row afresh through holdMessageRow().
    return false;
}

} // namespace corvane
