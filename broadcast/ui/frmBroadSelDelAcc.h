#pragma once

#include "broadcast/EntryService.h"
#include "broadcast/ui/AccountListWindow.h"

class QPushButton;

namespace corvane {

/// Picks the delivery account of a message being added (add-message flow) or a new account
/// for an entry whose account was deleted (replace flow); "Next" creates a new account in the
/// wizard, in the same flow. The entry is the message being added, or the entry whose account
/// is replaced.
class frmBroadSelDelAcc : public AccountListWindow
{
    Q_OBJECT
public:
    enum class Flow {
        AddMessage,     ///< choosing the account of a message being added
        ReplaceAccount, ///< choosing a new account for the entry in hand
    };

    frmBroadSelDelAcc(Flow flow, const BroadcastEntry& entry, QWidget* parent = nullptr);

    bool replaceFlow() const { return m_replace; }

    QPushButton* cmdBack = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;

public slots:
    void done(int result) override;

private:
    void back();
    void next();
    /// The default button follows the list: use the selected account, or create one.
    void chooseDefault();

    BroadcastEntry m_entry;
    bool m_replace = false;
};

} // namespace corvane
