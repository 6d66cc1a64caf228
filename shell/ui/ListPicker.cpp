/*
 * Builds a name list and a description box, each with an optional caption, and keeps the items so
 * that a row number finds its description. setItems fills both controls and clears the choice;
 * afterwards the description changes when the window calls showDescription, as nothing here
 * connects to the list's signals. Rows of the list match indexes of m_items, so the list must keep
 * the order it was filled in.
 */
#include "shell/ui/ListPicker.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

namespace corvane {

ListPicker::ListPicker(Arrangement arrangement, QWidget* parent, const QString& listName)
    : QWidget(parent)
{
    list = new QListWidget(this);
    list->setObjectName(listName);
    description = new QPlainTextEdit(this);
    description->setTabChangesFocus(true); // a description holds no tab characters
    description->setObjectName(QStringLiteral("txtDesc"));
    m_listCaption = new QLabel(this);
    m_listCaption->hide();
    m_descriptionCaption = new QLabel(this);
    m_descriptionCaption->hide();

    // The picker adds no margins of its own: the window's layout places it as it placed the
    // two controls.
    const bool side = arrangement == Arrangement::SideBySide;
    m_layout = side ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* listPart = new QVBoxLayout;
    listPart->addWidget(m_listCaption);
    listPart->addWidget(list, 1);
    m_details = new QVBoxLayout;
    m_details->addWidget(m_descriptionCaption);
    m_details->addWidget(description, 1);
    // Added first, the list's part has index 0 and the details index 1, which setStretch relies
    // on.
    m_layout->addLayout(listPart, side ? 1 : 0);
    m_layout->addLayout(m_details, side ? 1 : 0);
}

void ListPicker::setListCaption(const QString& caption)
{
    m_listCaption->setText(caption);
    m_listCaption->setVisible(!caption.isEmpty());
}

void ListPicker::setDescriptionCaption(const QString& caption)
{
    m_descriptionCaption->setText(caption);
    m_descriptionCaption->setVisible(!caption.isEmpty());
}

void ListPicker::setStretch(int listStretch, int descriptionStretch)
{
    m_layout->setStretch(0, listStretch);
    m_layout->setStretch(1, descriptionStretch);
}

void ListPicker::setItems(const QList<Item>& items, bool firstDescription)
{
    m_items = items;
    // Clearing and filling would otherwise emit the list's change signals into the window's
    // handlers.
    const QSignalBlocker quiet(list);
    list->clear();
    description->clear();
    if (firstDescription && !m_items.isEmpty())
        description->setPlainText(m_items.first().description);
    for (const Item& item : m_items)
        list->addItem(item.name);
    list->setCurrentRow(-1);
}

bool ListPicker::showDescription(int row)
{
    if (row < 0 || row >= m_items.size())
        return false;
    description->setPlainText(m_items[row].description);
    return true;
}

int ListPicker::selectedRow() const
{
    const QListWidgetItem* item = list->currentItem();
    // An item can be current without being selected, for example after the selection was cleared;
    // that counts as no choice.
    return item && item->isSelected() ? list->row(item) : -1;
}

QString ListPicker::selectedName() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : list->item(row)->text();
}

} // namespace corvane
