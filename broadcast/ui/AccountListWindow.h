#pragma once

#include <QDialog>

class QListWidget;
class QPlainTextEdit;

namespace corvane {

class ListPicker;

/// What the two account list windows share: the list of accounts with the description of the
/// clicked one (a ListPicker, picker()), filled by GetList, again whenever the accounts change
/// (ChangeNotifier::accountsChanged).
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
    /// The list and the description, for the window's layout.
    ListPicker* picker() const { return m_picker; }
    /// The name of the selected account ("" when none is selected).
    QString selectedName() const;
    /// Shows the description of the account at the clicked position; false without one.
    bool showClicked();

private:
    ListPicker* m_picker = nullptr;
};

} // namespace corvane
