/*
 * Fills a picker with the catalog's lists and lets the user open or delete the one chosen. The
 * choice lives in m_selected: a change of current item sets it through onListClicked, which also
 * shows the description and count, and the open and delete handlers act on that name. Filling the
 * picker through loadNames empties the choice, so reloadNames saves the name first and then makes
 * its item current again. Change notifications lead back into the same two paths, a reload of the
 * names or a fresh showChosen.
 */
#include "lists/ui/frmOpen.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "shell/ui/DeleteQuestion.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPicker.h"
#include "shell/ui/WindowToolbox.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace corvane {
namespace {

using WindowToolbox::px;

const QString Title = QStringLiteral("List Manager");

} // namespace

frmOpen::frmOpen(Mode mode, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOpen"));
    setWindowTitle(QStringLiteral("Open a list"));
    // Comes before loadNames below, which reads the catalog. Neither call is caught in the
    // constructor, so an Error from them reaches whoever creates the window.
    Connections_DB::OpenDatabase();

    lblTitle = WindowToolbox::label(QStringLiteral("Select a list to open"), this,
                                    QStringLiteral("lblTitle"));
    lblTitle->setMinimumHeight(px(400));
    WindowToolbox::styleHeading(lblTitle);
    m_picker = new ListPicker(ListPicker::Arrangement::SideBySide, this);
    // lstName and later txtDesc point at the picker's own widgets, so filling the picker changes
    // what they show.
    lstName = m_picker->list;
    lstName->setMinimumSize(px(2900), px(4200));
    lblTotal =
        WindowToolbox::label(QStringLiteral("Total Emails: 0"), this, QStringLiteral("lblTotal"));
    // The count belongs to the list picked: before one is, the description shown is the first
    // list's, and a count of 0 beside it would read as that list's. The place stays reserved.
    QSizePolicy keepPlace = lblTotal->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    lblTotal->setSizePolicy(keepPlace);
    lblTotal->hide();
    txtDesc = m_picker->description;
    txtDesc->setReadOnly(true);
    txtDesc->setMinimumWidth(px(3000));
    cmdDel = WindowToolbox::button(QStringLiteral("cmdDel"), QStringLiteral("Delete"), this);
    cmdCancel = WindowToolbox::button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOpen = WindowToolbox::button(QStringLiteral("cmdOpen"), QStringLiteral("OK"), this);
    cmdOpen->setDefault(true);
    cmdDel->setVisible(false);
    // onDeleteClicked does not test for an empty choice itself. It relies on this button staying
    // disabled until onListClicked has set m_selected.
    cmdDel->setEnabled(false);

    // Delete stands where OK stands in open mode: only one of the two is shown.
    auto* buttons = WindowToolbox::buttonRow({cmdCancel, cmdDel, cmdOpen});
    m_picker->setDescriptionCaption(QStringLiteral("Description"));
    m_picker->descriptionPart()->addWidget(lblTotal);
    m_picker->descriptionPart()->addLayout(buttons);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(px(120), 0, px(120), px(120));
    columns->addWidget(m_picker, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblTitle);
    layout->addLayout(columns, 1);
    // A dialog of fixed content: the size its layout needs, at the user's font and scale.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The current item is the choice, however it became current: a click,
    // the arrow keys or the focus arriving in the list. It is shown selected too.
    connect(lstName, &QListWidget::currentItemChanged, this, &frmOpen::onListClicked);
    connect(lstName, &QListWidget::itemDoubleClicked, this, &frmOpen::onListDoubleClicked);
    connect(cmdOpen, &QPushButton::clicked, this, &frmOpen::onOkClicked);
    connect(cmdDel, &QPushButton::clicked, this, &frmOpen::onDeleteClicked);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

    loadNames();
    setWindowTitle(QStringLiteral("Email Lists - %1 available").arg(lstName->count()));
    // Runs after the title with the count is set, because delete mode replaces that title with its
    // own.
    if (mode == Mode::Delete)
        setDeleteMode();
    // Lists created, imported or deleted elsewhere (another window, an import) show at once.
    const ChangeNotifier& notifier = ChangeNotifier::instance();
    connect(&notifier, &ChangeNotifier::listsChanged, this, &frmOpen::reloadNames);
    connect(&notifier, &ChangeNotifier::membersChanged, this, [this] {
        if (!m_selected.isEmpty())
            showChosen();
    });
}

void frmOpen::reloadNames()
{
    // Copied first because loadNames clears m_selected.
    const QString chosen = m_selected;
    try {
        // The catalog is read before the picker is touched, so when that read fails the old names
        // and the old choice both stay.
        loadNames();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    if (!m_deleteMode)
        setWindowTitle(QStringLiteral("Email Lists - %1 available").arg(lstName->count()));
    // The choice is gone at this point. Making the old item current further down runs
    // onListClicked, which enables the button and fills in the count again, so this reset has to
    // come before it.
    cmdDel->setEnabled(false);
    lblTotal->setText(QStringLiteral("Total Emails: 0"));
    // The list chosen before stays chosen while it is there.
    const QList<QListWidgetItem*> found = lstName->findItems(chosen, Qt::MatchFixedString);
    // MatchFixedString ignores case: with "news" chosen before, an item now spelled "News" is
    // found, and m_selected takes the new spelling from it.
    if (!chosen.isEmpty() && !found.isEmpty())
        lstName->setCurrentItem(found.first());
}

void frmOpen::setDeleteMode()
{
    m_deleteMode = true;
    setWindowTitle(QStringLiteral("Delete a list"));
    lblTitle->setText(QStringLiteral("Select a list to delete"));
    cmdOpen->setVisible(false);
    cmdDel->setVisible(true);
}

void frmOpen::loadNames()
{
    m_picker->setItems(ListPicker::itemsOf(ListCatalog::lists()));
    // Cleared after the fill, so that a current-item change raised by setItems leaves no name
    // behind.
    m_selected.clear();
}

void frmOpen::onListClicked(QListWidgetItem* item)
{
    // Qt passes null when no item is current any more, for example when the list widget is
    // emptied.
    if (!item)
        return;
    item->setSelected(true);
    m_selected = item->text();
    showChosen();
    cmdDel->setEnabled(true);
}

void frmOpen::showChosen()
{
    try {
        txtDesc->setPlainText(ListCatalog::description(m_selected));
        lblTotal->setText(
            QStringLiteral("Total Emails: %1").arg(ListCatalog::memberCount(m_selected)));
        // Shown last, so the label first appears with a count that was really read.
        lblTotal->show();
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
}

void frmOpen::openEditor()
{
    if (m_selected.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Please select a list before you continue."), Title);
        return;
    }
    emit listChosen(m_selected);
    close();
}

void frmOpen::onOkClicked()
{
    openEditor();
}

void frmOpen::onListDoubleClicked(QListWidgetItem* item)
{
    // Takes the name from the item clicked, so openEditor does not depend on the current item
    // having changed.
    if (item)
        m_selected = item->text();
    openEditor();
}

void frmOpen::onDeleteClicked()
{
    try {
        // Both values go into one arg call, which replaces them in a single pass: a list named
        // "50%2" keeps its "%2" instead of having the member count put there.
        const QString question =
            QStringLiteral("Delete the list \"%1\" and its %2?\n\nAll data in the list will be "
                           "permanently deleted.")
                .arg(m_selected,
                     DeleteQuestion::counted(ListCatalog::memberCount(m_selected),
                                             QStringLiteral("member"), QStringLiteral("members")));
        if (!DeleteQuestion::confirm(this, question, QStringLiteral("Delete a list")))
            return;
        ListCatalog::remove(m_selected);
    } catch (const Error& error) {
        // Returning here skips the refill below, which is meant for a completed removal.
        WindowToolbox::showError(this, error);
        return;
    }
    QList<ListPicker::Item> remaining;
    for (const QString& name : ListCatalog::names())
        remaining.append({name, QString()});
    m_picker->setItems(remaining, false);
    lblTotal->setText(QStringLiteral("Total Emails: 0"));
    lblTotal->hide();
    cmdDel->setEnabled(false);
    m_selected.clear();
}

} // namespace corvane
