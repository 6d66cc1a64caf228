#pragma once

#include "broadcast/ui/AccountListWindow.h"

class QPushButton;

namespace corvane {

/// Picks the delivery account of a message being added (add-message flow) or a new account
/// for an entry whose account was deleted (replace flow, gMode "newacc" when it opens); "Next"
/// creates a new account in the wizard.
class frmBroadSelDelAcc : public AccountListWindow
{
    Q_OBJECT
public:
    explicit frmBroadSelDelAcc(QWidget* parent = nullptr);

    bool replaceFlow() const { return m_replace; }

    QPushButton* cmdBack = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;

public slots:
    void done(int result) override;

private:
    void back();
    void next();

    bool m_replace = false;
};

} // namespace corvane
