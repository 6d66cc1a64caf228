/*
 * Wraps a ListPicker so that derived windows get a list of accounts that refills itself on
 * accountsChanged. The constructor only builds and connects: the list stays empty until GetList is
 * called or the first change arrives.
 */
#include "broadcast/ui/AccountListWindow.h"

#include "broadcast/AccountService.h"
#include "datastore/ChangeNotifier.h"
#include "shell/ui/ListPicker.h"

#include <QListWidget>

namespace corvane {

AccountListWindow::AccountListWindow(QWidget* parent)
    : QDialog(parent)
{
    m_picker = new ListPicker(ListPicker::Arrangement::Stacked, this);
    m_picker->setDescriptionCaption(QStringLiteral("Description"));
    lstName = m_picker->list;
    txtDesc = m_picker->description;
    connect(&ChangeNotifier::instance(), &ChangeNotifier::accountsChanged, this,
            &AccountListWindow::GetList);
}

void AccountListWindow::GetList()
{
    m_picker->setItems(ListPicker::itemsOf(AccountService::accounts()));
}

QString AccountListWindow::selectedName() const
{
    return m_picker->selectedName();
}

bool AccountListWindow::showClicked()
{
    // currentRow can still name a row when nothing is selected, so the selection decides.
    if (lstName->selectedItems().isEmpty())
        return false;
    return m_picker->showDescription(lstName->currentRow());
}

} // namespace corvane
