/*
 * Lets the user edit one list's members in a grid: browse, search, sort, add, delete, undo and
 * validate. The caller names the list with setList and then calls Refresh, which adopts the name,
 * purges members without an address and loads the rows into the model through loadMembers. Search
 * and sort go through loadMembers too, with another filter or order. Moving to another row updates
 * the counter and the coloured row marker, while the members deleted from the current list are
 * kept on a stack for undoDelete. Failures arrive as Error exceptions and are handled in the slot
 * that meets them.
 */
#include "lists/ui/frmITGList.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/MemberColumns.h"
#include "lists/MemberService.h"
#include "lists/MemberTableModel.h"
#include "lists/ValidationService.h"
#include "lists/ui/frmColumns.h"
#include "lists/ui/frmValidate.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmProg.h"
#include "shell/ui/mdiList.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <memory>

namespace corvane {

/// The grid's row-header column: the fixed colour, orange on the marked row.
class RowMarkerHeader : public QHeaderView
{
public:
    explicit RowMarkerHeader(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent)
    {
    }

    // Takes a zero-based row, or -1 for no mark, which no section index ever equals. The whole
    // header is repainted because both the row losing the mark and the one gaining it change
    // colour.
    void mark(int row)
    {
        m_marked = row;
        viewport()->update();
    }
    int marked() const { return m_marked; }

protected:
    // Paints the section without calling the base class, so no row numbers appear; only the fill
    // and a line along the bottom edge are drawn.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        painter->fillRect(rect, logicalIndex == m_marked ? frmITGList::currentMarkerColor()
                                                         : frmITGList::markerColor());
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    QSize sectionSizeFromContents(int) const override { return QSize(WindowToolbox::px(250), 20); }

private:
    int m_marked = -1;
};

namespace {

using WindowToolbox::px;

const QString Title = QStringLiteral("List Manager");

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both have to be
// tested.
bool isEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Enter in a cell editor keeps what was typed, closes the editor and then applies the Enter
// rule of the grid. The delegate's own handling of Enter (a commit queued for later) is
// replaced, so the value is stored once.
class MemberDelegate : public QStyledItemDelegate
{
public:
    // enterRule is run after an Enter has been committed. The grid passes a call to enterKey,
    // which may open an editor on a newly added row.
    MemberDelegate(std::function<void()> enterRule, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_enterRule(std::move(enterRule))
    {
    }

protected:
    // A suppressed member's row is struck through on grey: it stays in the list but is never
    // sent to.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(MemberTableModel::SuppressedRole).toBool()) {
            // The grid's style sheet fixes the text colour, so the mark is the font and the
            // background, which it leaves alone.
            option->font.setStrikeOut(true);
            option->backgroundBrush = QColor(0xEE, 0xEE, 0xEE);
            option->palette.setColor(QPalette::Text, Qt::gray);
        }
    }

    // Sees the keys typed in an open cell editor, while frmITGList::eventFilter handles those
    // pressed on the grid itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress &&
            isEnter(static_cast<QKeyEvent*>(event))) {
            // The order matters: the commit writes the typed text to the model, and the rule run
            // afterwards reads the address back from there. Run first, it would judge the old
            // value. NoHint keeps the view from opening a neighbouring cell, as the rule itself
            // decides where to go.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_enterRule();
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    std::function<void()> m_enterRule;
};

} // namespace

frmITGList::frmITGList(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmITGList"));
    Connections_DB::OpenDatabase();
    QWidget* toolbar = buildToolBar();

    // The search bar shows above the list name; the layout moves the grid down for it.
    picSearch = new QWidget(this);
    picSearch->setObjectName(QStringLiteral("picSearch"));
    txtSearch = WindowToolbox::lineEdit(QStringLiteral("txtSearch"), picSearch);
    txtSearch->setMinimumWidth(px(4000));
    cmdClose =
        WindowToolbox::button(QStringLiteral("cmdClose"), QStringLiteral("Close"), picSearch);
    auto* searchRow = new QHBoxLayout(picSearch);
    searchRow->setContentsMargins(px(120), 0, px(120), 0);
    searchRow->addWidget(WindowToolbox::label(QStringLiteral("Email"), picSearch));
    searchRow->addWidget(txtSearch);
    searchRow->addWidget(cmdClose);
    searchRow->addStretch();
    picSearch->hide();

    lblListName = WindowToolbox::label(QString(), this, QStringLiteral("lblListName"));
    QFont big = lblListName->font();
    big.setPointSize(14);
    big.setBold(true);
    lblListName->setFont(big);

    buildGrid();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(picSearch);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(px(120), 0, px(120), px(120));
    body->addWidget(lblListName);
    body->addWidget(itGrid1, 1);
    layout->addLayout(body, 1);
    // A minimum of its own keeps the window's size hints steady while its content changes.
    setMinimumSize(layout->minimumSize());
    // Opens at its designed size, or larger when its captions need more; grows with the user.
    resize(QSize(px(10620), px(7725)).expandedTo(sizeHint()));

    tmr = new QTimer(this);
    tmr->setObjectName(QStringLiteral("tmr"));
    // Each change of the search text restarts this wait, so a burst of typing causes one query.
    // With keys at 0 ms and 300 ms, the search runs at 700 ms, not at 400 ms as well.
    tmr->setInterval(400);
    connect(tmr, &QTimer::timeout, this, &frmITGList::searchAsTyped);
    connect(txtSearch, &QLineEdit::textChanged, this, [this] {
        tmr->stop();
        tmr->start();
    });
    connect(cmdClose, &QPushButton::clicked, this, &frmITGList::onCloseSearchClicked);
    // Also gives one load shortly after construction without any typing. searchAsTyped stops the
    // timer on its first tick, so it does not repeat.
    tmr->start();
}

frmITGList::~frmITGList() = default;

QWidget* frmITGList::buildToolBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("picToolbar"));
    txtCurrent = WindowToolbox::lineEdit(QStringLiteral("txtCurrent"), bar, true);
    txtCurrent->setFixedWidth(px(900));
    txtMax = WindowToolbox::lineEdit(QStringLiteral("txtMax"), bar, true);
    txtMax->setFixedWidth(px(900));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(px(120), px(45), px(120), px(45));
    row->addWidget(WindowToolbox::label(QStringLiteral("Records"), bar));
    row->addWidget(txtCurrent);
    row->addWidget(WindowToolbox::label(QStringLiteral("of"), bar));
    row->addWidget(txtMax);
    row->addSpacing(px(300));
    // Pairs each button member with its object name and caption. The loop fills the members in
    // this order, which is also the order on the bar, so the connections below it must stay after
    // the loop.
    const struct
    {
        QPushButton** button;
        const char* name;
        const char* caption;
    } buttons[] = {
        {&cmdSearch, "cmdSearch", "Search"},
        {&cmdRefesh, "cmdRefesh", "Refresh"},
        {&cmdAddField, "cmdAddField", "Add New"},
        {&cmdDel, "cmdDel", "Delete Record"},
        {&cmdUndo, "cmdUndo", "Undo"},
        {&cmdValidate, "cmdValidate", "Validate"},
        {&cmdColumns, "cmdColumns", "Columns..."},
    };
    for (const auto& b : buttons) {
        *b.button =
            WindowToolbox::button(QString::fromLatin1(b.name), QString::fromLatin1(b.caption), bar);
        row->addWidget(*b.button);
    }
    row->addStretch();
    connect(cmdSearch, &QPushButton::clicked, this, &frmITGList::onSearchClicked);
    connect(cmdRefesh, &QPushButton::clicked, this, &frmITGList::Refresh);
    connect(cmdAddField, &QPushButton::clicked, this, &frmITGList::onAddNewClicked);
    connect(cmdDel, &QPushButton::clicked, this, &frmITGList::onDeleteRecordClicked);
    cmdUndo->setToolTip(QStringLiteral("Bring back the member deleted last (Ctrl+Z)"));
    cmdUndo->setEnabled(false);
    connect(cmdUndo, &QPushButton::clicked, this, &frmITGList::undoDelete);
    // Ctrl+Z anywhere in the editor; a cell being edited takes it first for its own text.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    // The focus is usually in the grid or another child, so the shortcut has to cover the children
    // as well as the editor widget itself.
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, &frmITGList::undoDelete);
    connect(cmdValidate, &QPushButton::clicked, this, &frmITGList::onValidateClicked);
    connect(cmdColumns, &QPushButton::clicked, this, [this] {
        if (!m_list.isEmpty() && listStillThere())
            WindowToolbox::showWindow(new frmColumns(m_list));
    });
    return bar;
}

void frmITGList::buildGrid()
{
    itGrid1 = new QTableView(this);
    itGrid1->setObjectName(QStringLiteral("itGrid1"));
    m_model = new MemberTableModel(this);
    m_rowHeader = new RowMarkerHeader(itGrid1);
    itGrid1->setVerticalHeader(m_rowHeader);
    itGrid1->setModel(m_model);
    itGrid1->setItemDelegate(new MemberDelegate([this] { enterKey(); }, itGrid1));
    m_ui.GridDesign(itGrid1);
    // The header's row height and width are set after GridDesign so that these values are the ones
    // that stay.
    m_rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    m_rowHeader->setDefaultSectionSize(20);
    m_rowHeader->setFixedWidth(px(250));
    itGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The arrows go from cell to cell and Tab leaves the grid, so the keyboard is never caught
    // in it; in a cell being edited Tab still goes on to the next cell.
    itGrid1->setTabKeyNavigation(false);
    // Lets eventFilter take Enter and Delete before the table view acts on them.
    itGrid1->installEventFilter(this);
    connect(itGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (mdiList* main = mdiList::instance()) {
            if (QMenu* sort = main->menu(QStringLiteral("mnuSort")))
                sort->popup(itGrid1->viewport()->mapToGlobal(at));
        }
    });
    // setModel gives the view a new selection model, so this connection has to follow it. Setting
    // another model later would need the connection made again.
    connect(itGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { currentRowChanged(current.row()); });
    connect(m_model, &MemberTableModel::editRefused, this,
            [this](long long, const QString& description) {
                // When the list is gone, listStillThere has already told the user, and a second
                // box about the refused edit would add nothing.
                if (!listStillThere())
                    return;
                Dialogs::warning(this, description, Title);
            });
}

// Returns true when no list has been named yet, so callers that need a list must test m_list
// themselves, as the Columns button does. A false result means the user has been told and the
// window is about to close, so the caller should just return.
bool frmITGList::listStillThere()
{
    if (m_list.isEmpty() || ListCatalog::exists(m_list))
        return true;
    // The list was deleted (in another window or by another program): nothing more can be
    // added to it, so the editor says so and closes.
    Dialogs::warning(this, QStringLiteral("The list '%1' does not exist.").arg(m_list), Title);
    // Queued so that the window closes only after the calling slot has returned to the event loop;
    // closing here would clear the model while that slot may still be using it.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    return false;
}

// Replaces the rows shown with the members of m_list that match search; an empty search is used
// for the full list. order is a MemberService::Order passed as an int and is cast unchecked.
void frmITGList::loadMembers(const QString& search, int order)
{
    // Read before the load, because row numbers mean something else afterwards. If member 42 was
    // current at row 7 and a search leaves it at row 0, row 0 becomes current; if the search drops
    // it, the first row is taken.
    const long long current = m_model->memberId(itGrid1->currentIndex().row());
    m_model->load(m_list, search, MemberService::Order(order));
    // A reload keeps the member that was current when it is still shown, else the first row,
    // so Delete Record, the Delete key and Enter always have a row to work on.
    int row = m_model->rowOfMember(current);
    if (row < 0 && m_model->rowCount() > 0)
        row = 0;
    // Clears the old mark first, so that an empty result leaves no row marked. Otherwise the
    // change of current row sets the new mark through currentRowChanged.
    m_rowHeader->mark(-1);
    if (row >= 0)
        itGrid1->setCurrentIndex(m_model->index(row, MemberColumns::EmailAdd));
}

// Only notes the name. Until the next Refresh, every action still works on the list already
// loaded, so rows on screen and m_list keep belonging together.
void frmITGList::setList(const QString& list)
{
    m_nextList = list;
}

void frmITGList::Refresh()
{
    // Compared before m_list is overwritten; afterwards the two names would always be equal, and
    // the undo stack of the former list would survive the switch.
    const bool sameList = m_list == m_nextList;
    m_list = m_nextList;
    try {
        if (!listStillThere())
            return;
        // Done before the load so that rows added but never given an address do not appear again.
        MemberService::purgeEmptyAddresses();
        if (!sameList) {
            m_model->clear();
            // What was deleted from another list is not brought back into this one.
            m_deleted.clear();
        }
        loadMembers(QString(), int(MemberService::Order::Table));
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    itGrid1->setColumnHidden(MemberColumns::ListId, true);
    // Set on each Refresh, so widths the user gave these three columns do not last beyond it.
    itGrid1->setColumnWidth(MemberColumns::EmailAdd, px(3500));
    itGrid1->setColumnWidth(MemberColumns::FirstName, px(2000));
    itGrid1->setColumnWidth(MemberColumns::LastName, px(2000));
    setWindowTitle(m_list + QStringLiteral(" List"));
    lblListName->setText(QLatin1Char(' ') + m_list + QLatin1Char(' '));
    txtMax->setText(QString::number(m_model->rowCount()));
    setCounter();
    cmdDel->setEnabled(m_model->rowCount() > 0);
    // The stack outlives a reload of the same list, so Undo stays available until the stack is
    // empty or another list is loaded.
    cmdUndo->setEnabled(!m_deleted.empty());
    cmdAddField->setEnabled(true);
}

// Shows the current row counted from one, or 0 when there is none. Loads need this call because
// currentRowChanged leaves the counter alone when no row is current.
void frmITGList::setCounter()
{
    const int row = itGrid1->currentIndex().isValid() ? itGrid1->currentIndex().row() : -1;
    txtCurrent->setText(QString::number(row < 0 ? 0 : row + 1));
}

void frmITGList::currentRowChanged(int row)
{
    m_rowHeader->mark(-1);
    if (row < 0 || row >= m_model->rowCount())
        return;
    txtCurrent->setText(QString::number(row + 1));
    m_rowHeader->mark(row);
}

QColor frmITGList::markerColor()
{
    return QApplication::palette().color(QPalette::Button);
}

QColor frmITGList::currentMarkerColor()
{
    return QApplication::palette().color(QPalette::Highlight);
}

// Gives the same colour paintSection uses for that row, taken from the header's own mark.
QColor frmITGList::rowMarker(int row) const
{
    return row == m_rowHeader->marked() ? currentMarkerColor() : markerColor();
}

void frmITGList::moveTo(int row)
{
    itGrid1->setFocus();
    itGrid1->setCurrentIndex(m_model->index(row, MemberColumns::EmailAdd));
}

// Adds an empty member and goes to its address cell without opening it for editing. The button
// then stays disabled until Refresh or a sort enables it, so repeated clicks cannot pile up empty
// rows.
void frmITGList::onAddNewClicked()
{
    try {
        const int row = m_model->addMember();
        m_rowHeader->mark(row);
        // Counts up from the number shown rather than asking the model, so "5" becomes "6".
        txtMax->setText(QString::number(txtMax->text().toLongLong() + 1));
        moveTo(row);
        cmdAddField->setEnabled(false);
    } catch (const Error&) {
        // Add New leaves the window as it is when the row cannot be added; a list that is
        // gone is said and closes the editor.
        listStillThere();
    }
}

void frmITGList::onDeleteRecordClicked()
{
    const int row = itGrid1->currentIndex().row();
    if (m_model->rowCount() == 0 || row < 0)
        return;
    try {
        // The values must be read before the removal, since the row is what they are read from.
        const QVariantList values = MemberService::member(m_model->memberId(row));
        if (!m_model->removeMember(row))
            return;
        QStringList kept;
        // Starts after the list column, because undoDelete supplies the list itself. The remaining
        // values keep their column order, which addMember relies on to put them back.
        for (int column = MemberColumns::ListId + 1; column < values.size(); ++column)
            kept << values[column].toString();
        m_deleted.push_back(kept);
    } catch (const Error&) {
        return;
    }
    Refresh();
}

// Brings back the latest deletion first. The stack is tested here because Ctrl+Z arrives even
// while the Undo button is disabled.
void frmITGList::undoDelete()
{
    if (m_deleted.empty() || !listStillThere())
        return;
    long long id = -1;
    try {
        id = MemberService::addMember(m_list, m_deleted.back());
    } catch (const Error& error) {
        if (listStillThere())
            WindowToolbox::showError(this, error);
        return;
    }
    // Removed only once the insert has succeeded, so a failed undo can be tried again, and before
    // Refresh, which sets the Undo button from what is left.
    m_deleted.pop_back();
    Refresh();
    // The member returns as a new row with a new id, and the reload may place it anywhere, so it
    // is looked up by id.
    const int row = m_model->rowOfMember(id);
    if (row >= 0)
        moveTo(row);
}

void frmITGList::showInvalid(const QString& address, int row)
{
    Dialogs::info(this,
                  QStringLiteral("You have entered an invalid email address.") +
                      QStringLiteral("\r\n") + address,
                  Title);
    moveTo(row);
}

// Applies the Enter rule to the current row's address and the last row's. Only StartNext adds a
// member and opens its address cell, so addresses can be typed one after another with Enter alone.
void frmITGList::enterKey()
{
    const int row = itGrid1->currentIndex().row();
    if (row < 0)
        return;
    // A current row exists here, so last is at least 0. In a grid with one row, both addresses
    // come from that row.
    const int last = m_model->rowCount() - 1;
    const QString current = m_model->text(row, MemberColumns::EmailAdd);
    const QString lastAddress = m_model->text(last, MemberColumns::EmailAdd);
    switch (MemberService::enterKeyRule(current, lastAddress)) {
    case MemberService::EnterOutcome::InvalidCurrent:
        showInvalid(current, row);
        return;
    case MemberService::EnterOutcome::InvalidLast:
        showInvalid(lastAddress, row);
        return;
    case MemberService::EnterOutcome::StartNext:
        break;
    }
    try {
        const int added = m_model->addMember();
        txtMax->setText(QString::number(txtMax->text().toLongLong() + 1));
        moveTo(added);
        itGrid1->edit(itGrid1->currentIndex());
    } catch (const Error& error) {
        if (listStillThere())
            WindowToolbox::showError(this, error);
    }
}

bool frmITGList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == itGrid1) {
        if (isEnter(key)) {
            enterKey();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            onDeleteRecordClicked();
            return true;
        }
        // Other keys go on to the grid, which needs them for moving between cells and for starting
        // an edit.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void frmITGList::onSearchClicked()
{
    if (!m_searchShown) {
        m_searchShown = true;
        picSearch->show();
    }
    // If the box held text, clearing it starts the timer, and the full list comes back 400 ms
    // later.
    txtSearch->clear();
    txtSearch->setFocus();
}

void frmITGList::onCloseSearchClicked()
{
    if (m_searchShown) {
        m_searchShown = false;
        picSearch->hide();
    }
    Refresh();
}

void frmITGList::searchAsTyped()
{
    tmr->stop();
    try {
        // Searches within m_list, the list last adopted by Refresh, and falls back to table order
        // even if the grid was sorted before.
        loadMembers(txtSearch->text(), int(MemberService::Order::Table));
        // While searching, the counter counts the members found.
        txtMax->setText(QString::number(m_model->rowCount()));
        setCounter();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    itGrid1->setColumnHidden(MemberColumns::ListId, true);
}

// Refresh runs first to adopt a pending list name, purge empty rows and update title and buttons.
// It loads in table order, so the second load is what applies the sort; the current member is kept
// through both.
void frmITGList::sortBy(int order)
{
    Refresh();
    try {
        loadMembers(QString(), order);
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    cmdAddField->setEnabled(true);
}

void frmITGList::sortByName()
{
    sortBy(int(MemberService::Order::Name));
}

void frmITGList::sortByDomain()
{
    sortBy(int(MemberService::Order::Domain));
}

void frmITGList::onValidateClicked()
{
    try {
        // Declared inside the try block, so an Error thrown by the scan destroys the progress
        // window before the error box is shown.
        std::unique_ptr<frmProg> prog;
        const long long members = ListCatalog::memberCount(m_list);
        if (members > 0) {
            prog = std::make_unique<frmProg>(this);
            prog->Init(members);
        }
        ValidationPlan plan = ValidationService::scan(m_list, prog ? prog->reporter() : Progress{});
        // Takes the progress window away before the review or the message appears.
        prog.reset();
        if (plan.hasProblems()) {
            // The members to be deleted are shown (and can be exported) before the question;
            // the review asks it and deletes.
            auto* review = new frmValidate(std::move(plan));
            // The review does its work after this method has returned, so the reload waits for its
            // finished signal, and the Refresh at the end is skipped on this path.
            connect(review, &frmValidate::finished, this, [this] { Refresh(); });
            WindowToolbox::showWindow(review);
            return;
        }
        Dialogs::info(this, QStringLiteral("Validate completed."));
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    Refresh();
}

void frmITGList::closeEvent(QCloseEvent* event)
{
    // A search still waiting on the timer would otherwise fill the model again after it has been
    // cleared.
    tmr->stop();
    m_model->clear();
    m_searchShown = false;
    try {
        // Removes members left without an address, such as a row from Add New that was never
        // filled in. A failure is shown but does not keep the window open.
        MemberService::purgeEmptyAddresses();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    event->accept();
}

} // namespace corvane
