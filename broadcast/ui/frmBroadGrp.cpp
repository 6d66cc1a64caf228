/*
 * Asks for a name and a description and creates a broadcast group through GroupService. OK and
 * Next both go through CreateGroup() and emit groupCreated() once it succeeds, so that a listening
 * opener can show the new group. OK then closes the window, while Next opens the delivery account
 * wizard and closes this window when the wizard finishes. An empty name creates nothing and shows
 * no message.
 */
#include "broadcast/ui/frmBroadGrp.h"

#include "broadcast/GroupService.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/listMgr_UI.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
const QString Title = QStringLiteral("Broadcast Manager");
}

frmBroadGrp::frmBroadGrp(QWidget* parent)
    : QDialog(parent)
{
    using namespace WindowToolbox;
    setObjectName(QStringLiteral("frmBroadGrp"));
    setWindowTitle(QStringLiteral(" Create a broadcast group"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner(QStringLiteral("After creating a broadcast group, click Next to "
                                            "create a broadcast delivery account or ..."),
                             this));
    auto* note = label(QStringLiteral("Click OK and then use your mouse right button to add "
                                      "email lists and messages for broadcasting."),
                       this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(label(QStringLiteral("Enter a name for this broadcast group"), this));
    txtbroadName = new QLineEdit(this);
    txtbroadName->setObjectName(QStringLiteral("txtbroadName"));
    layout->addWidget(txtbroadName);
    layout->addWidget(
        label(QStringLiteral("Enter a short description for this broadcast group"), this));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setTabChangesFocus(true); // a description holds no tab characters
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    layout->addWidget(txtDesc);
    auto* buttons = new QHBoxLayout;
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("Next >>"), this);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdNext);
    layout->addLayout(buttons);
    cmdOK->setEnabled(false);
    cmdOK->setDefault(true); // Enter in the name creates the group
    resize(420, 340);
    listMgr_UI::attachFocusHighlight(this);

    // textEdited comes from typing and not from clear(), so emptying the fields after a duplicate
    // name leaves the state of OK as it was.
    connect(txtbroadName, &QLineEdit::textEdited, cmdOK, [this] { cmdOK->setEnabled(true); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    // Errors are caught inside the slot because Qt does not support exceptions that leave one.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        try {
            ok();
        } catch (const Error& error) {
            Dialogs::warning(this, error.fullText(), Title);
        }
    });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        try {
            next();
        } catch (const Error& error) {
            Dialogs::warning(this, error.fullText(), Title);
        }
    });
    // An Error thrown here leaves the constructor, so the code that creates the window has to
    // handle it.
    Connections_DB::OpenDatabase();
}

// True means the group now exists. A duplicate warns, clears both fields and puts the focus back
// on the name; an empty name gives a silent false. Errors from the service pass through to the try
// blocks around ok() and next().
bool frmBroadGrp::CreateGroup()
{
    const QString name = txtbroadName->text();
    switch (GroupService::create(name, txtDesc->toPlainText())) {
    case GroupService::CreateOutcome::EmptyName:
        return false;
    case GroupService::CreateOutcome::Duplicate:
        Dialogs::warning(this, GroupService::duplicateMessage(), Title);
        txtbroadName->clear();
        txtDesc->clear();
        txtbroadName->setFocus();
        return false;
    case GroupService::CreateOutcome::Created:
        break;
    }
    Dialogs::info(
        this, QStringLiteral("The broadcast group, %1 has been created successfully.").arg(name),
        Title);
    // OK stays disabled until the name is edited again, so a second Enter does not try to create
    // the same group once more.
    cmdOK->setEnabled(false);
    return true;
}

void frmBroadGrp::ok()
{
    const QString name = txtbroadName->text();
    if (name.isEmpty() || !CreateGroup())
        return;
    // This comes before close() because frmBroadMgr looks at its shown group when this window is
    // destroyed and goes back to the previous group if the new one is not shown by then.
    emit groupCreated(name);
    close();
}

void frmBroadGrp::next()
{
    if (txtbroadName->text().isEmpty())
        return;
    const QString name = txtbroadName->text();
    const bool created = CreateGroup();
    if (!created)
        return;
    // Emitted before the wizard opens, so the opener can show the new group while the account is
    // being entered.
    emit groupCreated(name);
    // The group is made: this window's part is over once the account wizard it hands on to
    // closes, however that ends, rather than stay behind it greyed.
    auto* wizard = new frmBroDelAcc(frmBroDelAcc::Flow::CreateForGroup, {}, this);
    connect(wizard, &QDialog::finished, this, &QWidget::close);
    WindowToolbox::openModal(wizard);
}

} // namespace corvane
