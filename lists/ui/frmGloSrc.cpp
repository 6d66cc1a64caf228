/*
 * Looks up several addresses in the checked lists at once and deletes addresses on request. Each
 * numbered slot joins an address box, a result box and a Delete button under one array index, and
 * the search service takes addresses and returns states by that same index. Leaving an address box
 * trims and checks its text through the event filter. Search fills the hit list and the slot
 * results, while the delete handlers mark slots as deleted and empty the hit list, and Clear
 * returns the form to its starting state.
 */
#include "lists/ui/frmGloSrc.h"

#include "core/Error.h"
#include "datastore/AddressRules.h"
#include "datastore/Connections_DB.h"
#include "lists/GlobalSearch.h"
#include "lists/ListCatalog.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace corvane {
namespace {

using WindowToolbox::px;

} // namespace

frmGloSrc::frmGloSrc(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmGloSrc"));
    setWindowTitle(QStringLiteral("Global Search List"));
    Connections_DB::OpenDatabase();

    auto* banner = WindowToolbox::label(
        QStringLiteral("If your database is large, it may take a while to complete the search."),
        this, QStringLiteral("lblBanner"));
    banner->setWordWrap(true);
    lstList = new QListWidget(this);
    lstList->setObjectName(QStringLiteral("lstList"));
    cmdAll = WindowToolbox::button(QStringLiteral("cmdAll"), QStringLiteral("Check All"), this);

    auto* lists = new QVBoxLayout;
    lists->addWidget(
        WindowToolbox::label(QStringLiteral("Select the list(s) you wish to search from"), this));
    lists->addWidget(lstList, 1);
    lists->addWidget(cmdAll, 0, Qt::AlignLeft);

    auto* search = new QVBoxLayout;
    search->addWidget(
        WindowToolbox::label(QStringLiteral("Enter one email address into each field"), this));
    // Fills the slot arrays, so it has to run before the loop further down that colors the
    // txtEmail boxes.
    search->addLayout(buildSlots());
    search->addSpacing(px(120));
    search->addWidget(WindowToolbox::label(QStringLiteral("Search Results"), this));
    lstInfo = new QListWidget(this);
    lstInfo->setObjectName(QStringLiteral("lstInfo"));
    search->addWidget(lstInfo, 1);
    // Each row holds the address of a button member, so one loop can create the button, store it
    // in its member and place it; the row order is the order on screen from left to right.
    const struct
    {
        QPushButton** button;
        const char* name;
        const char* caption;
    } buttons[] = {
        {&cmdDelAll, "cmdDelAll", "Delete all"},
        {&cmdClear, "cmdClear", "Clear"},
        {&cmdCancel, "cmdCancel", "Cancel"},
        {&cmdSearch, "cmdSearch", "Search"},
    };
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (const auto& b : buttons) {
        *b.button = WindowToolbox::button(QString::fromLatin1(b.name),
                                          QString::fromLatin1(b.caption), this);
        buttonRow->addWidget(*b.button);
    }
    cmdSearch->setDefault(true); // Enter in an address box searches
    search->addLayout(buttonRow);

    auto* columns = new QHBoxLayout;
    columns->addLayout(lists, 2);
    columns->addLayout(search, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(columns, 1);
    // A minimum of its own keeps the window's size hints steady while its content changes.
    setMinimumSize(layout->minimumSize());
    // Opens at its designed size, or larger when its captions need more; grows with the user.
    resize(QSize(px(9600), px(6900)).expandedTo(sizeHint()));

    for (QLineEdit* box : txtEmail)
        listMgr_UI::setBackground(box, listMgr_UI::normalColor());
    // Both lists are kept sorted by the search service's order.
    QStringList names = ListCatalog::names();
    GlobalSearch::sortHits(names);
    for (const QString& name : names) {
        // Passing the list widget as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(name, lstList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    connect(cmdAll, &QPushButton::clicked, this, &frmGloSrc::onCheckAllClicked);
    connect(cmdSearch, &QPushButton::clicked, this, &frmGloSrc::onSearchClicked);
    connect(cmdDelAll, &QPushButton::clicked, this, &frmGloSrc::onDeleteAllClicked);
    connect(cmdClear, &QPushButton::clicked, this, &frmGloSrc::onClearClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
}

// Creates the widgets of each slot, one grid row per slot, and returns the grid without a parent;
// the layout it is added to takes it over.
QGridLayout* frmGloSrc::buildSlots()
{
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    for (int i = 0; i < Slots; ++i) {
        Label3[i] = WindowToolbox::label(QString::number(i + 1), this, QStringLiteral("Label3"));
        txtEmail[i] = WindowToolbox::lineEdit(QStringLiteral("txtEmail"), this);
        txtEmail[i]->setMinimumWidth(px(2800));
        txtResult[i] = WindowToolbox::lineEdit(QStringLiteral("txtResult"), this, true);
        txtResult[i]->setFixedWidth(px(1140));
        txtResult[i]->setAlignment(Qt::AlignCenter);
        QFont bold = txtResult[i]->font();
        bold.setBold(true);
        txtResult[i]->setFont(bold);
        listMgr_UI::setBackground(txtResult[i], clearColor());
        cmdDel[i] = WindowToolbox::button(QStringLiteral("cmdDel"), QStringLiteral("Delete"), this);
        // Delete stays off until a search reports this slot's address as found.
        cmdDel[i]->setEnabled(false);
        grid->addWidget(Label3[i], i, 0);
        grid->addWidget(txtEmail[i], i, 1);
        grid->addWidget(txtResult[i], i, 2);
        grid->addWidget(cmdDel[i], i, 3);
        // The slots share object names such as "txtEmail", so this property is what tells them
        // apart; eventFilter reads it to find the slot.
        for (QWidget* w :
             std::initializer_list<QWidget*>{Label3[i], txtEmail[i], txtResult[i], cmdDel[i]})
            w->setProperty("index", i);
        txtEmail[i]->installEventFilter(this);
        // The index is captured by value, so each button keeps its own slot number after the loop
        // has moved on.
        connect(cmdDel[i], &QPushButton::clicked, this, [this, i] { onDeleteClicked(i); });
    }
    return grid;
}

// Installed on the address boxes only, so the index property is present on what it watches. It
// acts on focus changes and then passes the event on, which leaves the box's normal focus handling
// in place.
bool frmGloSrc::eventFilter(QObject* watched, QEvent* event)
{
    const int index = watched->property("index").toInt();
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        m_ui.textEffect2(txtEmail[index]);
    if (event->type() == QEvent::FocusOut)
        checkAddressLeft(index);
    return QWidget::eventFilter(watched, event);
}

// Trims the box that lost focus and sends the user back to it when the address is not valid. An
// empty box is accepted, since slots may stay unused.
void frmGloSrc::checkAddressLeft(int index)
{
    // The warning box and the setFocus call below move the focus themselves, which can bring
    // further focus-out events here. The flag ignores those, so one bad address gives one warning
    // instead of a chain of them.
    if (m_checking)
        return;
    QLineEdit* box = txtEmail[index];
    box->setText(box->text().trimmed());
    if (box->text().isEmpty() || Connections_DB::IsValidEmail(box->text()))
        return;
    m_checking = true;
    Dialogs::warning(this, QStringLiteral("You have entered an invalid email address."),
                     QStringLiteral("List Manager"));
    // Done while the flag is still set, so that another address box losing focus to this one is
    // not checked in turn.
    box->setFocus();
    m_checking = false;
}

// The caption is the only record of the button's direction: "Check All" checks the lists and turns
// into "Uncheck All", and the next click does the reverse. Code that resets the check marks must
// reset the caption as well.
void frmGloSrc::onCheckAllClicked()
{
    // The caption without its mnemonic marker says which way the button works.
    const bool check =
        QString(cmdAll->text()).remove(QLatin1Char('&')) == QLatin1String("Check All");
    for (int i = 0; i < lstList->count(); ++i)
        lstList->item(i)->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    cmdAll->setText(check ? QStringLiteral("Uncheck All") : QStringLiteral("Check All"));
    txtEmail[0]->setFocus();
}

void frmGloSrc::showResult(int index, const QString& text, const QColor& color)
{
    txtResult[index]->setText(text);
    listMgr_UI::setBackground(txtResult[index], color);
}

void frmGloSrc::onSearchClicked()
{
    // Emptied before the search, so a failed search shows no hits from the previous one.
    lstInfo->clear();
    QStringList lists;
    for (int i = 0; i < lstList->count(); ++i) {
        if (lstList->item(i)->checkState() == Qt::Checked)
            lists << lstList->item(i)->text();
    }
    // Blank boxes are sent too. Leaving them out would shift the later addresses, and
    // result.states[i] would no longer describe slot i.
    QStringList addresses;
    for (QLineEdit* box : txtEmail)
        addresses << box->text();
    try {
        const GlobalSearch::Result result = GlobalSearch::search(lists, addresses);
        lstInfo->addItems(result.hits);
        for (int i = 0; i < Slots; ++i) {
            // A skipped slot keeps the text, color and button state it already had.
            if (result.states[i] == GlobalSearch::SlotState::Skipped)
                continue;
            const bool found = result.states[i] == GlobalSearch::SlotState::Found;
            showResult(i, found ? QStringLiteral("FOUND") : QStringLiteral("NON"),
                       found ? foundColor() : clearColor());
            // Delete follows the latest result: FOUND turns it on, NON turns it off.
            cmdDel[i]->setEnabled(found);
        }
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmGloSrc::onDeleteClicked(int index)
{
    try {
        GlobalSearch::deleteAddress(txtEmail[index]->text());
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        // After a failed delete the slot keeps its earlier result and the hits stay listed.
        return;
    }
    showResult(index, QStringLiteral("DELETED"), deletedColor());
    // The listed hits may name the address just deleted, so the whole list is emptied rather than
    // searched through.
    lstInfo->clear();
}

void frmGloSrc::onDeleteAllClicked()
{
    QStringList addresses;
    for (QLineEdit* box : txtEmail)
        addresses << box->text();
    try {
        GlobalSearch::deleteAddresses(addresses);
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    // Reached only when the service call did not throw. Boxes holding nothing but spaces are
    // passed over, so unused slots are not marked DELETED.
    for (int i = 0; i < Slots; ++i) {
        if (!txtEmail[i]->text().trimmed().isEmpty())
            showResult(i, QStringLiteral("DELETED"), deletedColor());
    }
    lstInfo->clear();
}

void frmGloSrc::onClearClicked()
{
    for (int i = 0; i < Slots; ++i) {
        txtEmail[i]->clear();
        showResult(i, QString(), clearColor());
        cmdDel[i]->setEnabled(false);
    }
    // Goes with the unchecking below: with "Uncheck All" left in place, the next click would
    // uncheck lists that are already unchecked.
    cmdAll->setText(QStringLiteral("Check All"));
    lstInfo->clear();
    for (int i = 0; i < lstList->count(); ++i)
        lstList->item(i)->setCheckState(Qt::Unchecked);
}

} // namespace corvane
