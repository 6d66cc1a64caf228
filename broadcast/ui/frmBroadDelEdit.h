#pragma once

#include "broadcast/ui/AccountListWindow.h"

class QPushButton;

namespace corvane {

/// Picks a delivery account to edit (opens the wizard on it) or to delete.
class frmBroadDelEdit : public AccountListWindow
{
    Q_OBJECT
public:
    explicit frmBroadDelEdit(QWidget* parent = nullptr);

    QPushButton* cmdDel = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;

private:
    void next();
    void remove();
};

} // namespace corvane
