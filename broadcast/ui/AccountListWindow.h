#pragma once

#include "broadcast/AccountService.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPlainTextEdit;

namespace corvane {

/// What the two account list windows share: the list of accounts with the description of the
/// clicked one, filled by GetList.
class AccountListWindow : public QDialog
{
    Q_OBJECT
public:
    explicit AccountListWindow(QWidget* parent = nullptr);

    /// Reads every account; shows the first one's description and lists the names in the
    /// order read.
    void GetList();

    QListWidget* lstName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;

protected:
    /// The name of the selected account ("" when none is selected).
    QString selectedName() const;
    /// Shows the description of the account at the clicked position; false without one.
    bool showClicked();

    QList<AccountSummary> m_accounts;
};

} // namespace corvane
