#include "broadcast/ui/AccountListWindow.h"

#include <QListWidget>
#include <QPlainTextEdit>

namespace corvane {

AccountListWindow::AccountListWindow(QWidget* parent)
    : QDialog(parent)
{
    lstName = new QListWidget(this);
    lstName->setObjectName(QStringLiteral("lstName"));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
}

void AccountListWindow::GetList()
{
    m_accounts = AccountService::accounts();
    txtDesc->clear();
    if (!m_accounts.isEmpty())
        txtDesc->setPlainText(m_accounts.first().description);
    const QSignalBlocker block(lstName);
    lstName->clear();
    for (const AccountSummary& account : m_accounts)
        lstName->addItem(account.name);
}

QString AccountListWindow::selectedName() const
{
    const QList<QListWidgetItem*> selected = lstName->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

bool AccountListWindow::showClicked()
{
    const int row = lstName->currentRow();
    if (row < 0 || row >= m_accounts.size() || lstName->selectedItems().isEmpty())
        return false;
    txtDesc->setPlainText(m_accounts[row].description);
    return true;
}

} // namespace corvane
