/*
 * Lets the user pick a delivery account from a list and then either opens the account wizard on it
 * or deletes it after a question. Delete and Next start out disabled and are enabled once
 * showClicked() reports success; both handlers still read selectedName() again and stop with a
 * message when it is empty. The list and the description box are inherited, and the list is filled
 * at the end of the constructor, once the database is open.
 */
#include "broadcast/ui/frmBroadDelEdit.h"

#include "broadcast/AccountService.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "shell/ui/DeleteQuestion.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPicker.h"
#include "shell/ui/WindowToolbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmBroadDelEdit::frmBroadDelEdit(QWidget* parent)
    : AccountListWindow(parent)
{
    using namespace WindowToolbox;
    setObjectName(QStringLiteral("frmBroadDelEdit"));
    setWindowTitle(QStringLiteral(" Edit broadcast delivery account"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        banner(QStringLiteral("Select a broadcast delivery account to delete or edit. "
                              "To delete an account, click delete. To edit, click "
                              "NEXT."),
               this));
    layout->addWidget(picker());
    auto* buttons = new QHBoxLayout;
    cmdDel = button(QStringLiteral("cmdDel"), QStringLiteral("Delete"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("Next"), this);
    cmdNext->setDefault(true);
    buttons->addWidget(cmdDel);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdNext);
    layout->addLayout(buttons);
    cmdDel->setEnabled(false);
    cmdNext->setEnabled(false);
    resize(420, 380);

    const auto clicked = [this] {
        if (showClicked()) {
            cmdDel->setEnabled(true);
            cmdNext->setEnabled(true);
        }
    };
    // Both signals are needed: the selection also moves by keys, and a click on the row that is
    // already selected changes no selection.
    connect(lstName, &QListWidget::itemSelectionChanged, this, clicked);
    connect(lstName, &QListWidget::itemClicked, this, clicked);
    connect(cmdNext, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { next(); }, QStringLiteral("Delivery Account")));
    connect(cmdDel, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { remove(); }, QStringLiteral("Delivery Account")));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    // The list is filled after the signals are connected, so a row selected while filling already
    // reaches the handler. A database error ends in a warning and the window still opens.
    try {
        Connections_DB::OpenDatabase();
        GetList();
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), QStringLiteral("Delivery Account"));
    }
}

void frmBroadDelEdit::next()
{
    const QString name = selectedName();
    if (name.isEmpty()) {
        Dialogs::info(this, QStringLiteral("Please select a delivery account to proceed."),
                      QStringLiteral("Delivery Account"));
        return;
    }
    BroadcastEntry shown;
    shown.deliveryAccount = name;
    // Next stays disabled once the wizard is open, until a new click or selection makes
    // showClicked() succeed again.
    cmdNext->setEnabled(false);
    WindowToolbox::openModal(new frmBroDelAcc(frmBroDelAcc::Flow::View, shown, this));
}

void frmBroadDelEdit::remove()
{
    const QString name = selectedName();
    if (name.isEmpty()) {
        Dialogs::info(this, QStringLiteral("Please select the account that you wish to delete."),
                      QStringLiteral("Delete"));
        return;
    }
    if (!DeleteQuestion::confirm(
            this,
            QStringLiteral("Do you wish to delete the broadcast delivery account \"%1\"?")
                .arg(name),
            QStringLiteral("Delete a delivery account")))
        return;
    AccountService::remove(name); // the list follows (accountsChanged)
    // An Error from remove() skips this line, so the description of an account that was not
    // deleted stays in view.
    txtDesc->clear();
}

} // namespace corvane
