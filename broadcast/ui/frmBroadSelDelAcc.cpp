#include "broadcast/ui/frmBroadSelDelAcc.h"

#include "broadcast/EntryService.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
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

frmBroadSelDelAcc::frmBroadSelDelAcc(Flow flow, const BroadcastEntry& entry, QWidget* parent)
    : AccountListWindow(parent)
    , m_entry(entry)
    , m_replace(flow == Flow::ReplaceAccount)
{
    using namespace WindowToolbox;
    setObjectName(QStringLiteral("frmBroadSelDelAcc"));
    setWindowTitle(QStringLiteral(" Select a broadcast delivery account"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner(QStringLiteral("Choose the delivery account for this message, or "
                                            "create a new one."),
                             this));
    picker()->setListCaption(QStringLiteral("Select broadcast delivery account for this message"));
    layout->addWidget(picker());
    auto* buttons = new QHBoxLayout;
    // The buttons say what they do: "Back" used to go on with the chosen account and "Next" to
    // a new one.
    cmdBack = button(QStringLiteral("cmdBack"), QStringLiteral("Use the selected account"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("Create a new account\u2026"), this);
    buttons->addWidget(cmdNext);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdBack);
    layout->addLayout(buttons);
    resize(420, 380);

    connect(lstName, &QListWidget::itemSelectionChanged, this, [this] {
        if (showClicked())
            m_entry.deliveryAccount = selectedName();
        chooseDefault();
    });
    connect(cmdBack, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { back(); }, windowTitle().trimmed()));
    connect(cmdNext, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { next(); }, windowTitle().trimmed()));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    try {
        Connections_DB::OpenDatabase();
        GetList();
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), windowTitle().trimmed());
    }
    chooseDefault();
}

void frmBroadSelDelAcc::chooseDefault()
{
    // Enter goes on with the account chosen; with none chosen it creates one.
    const bool chosen = !selectedName().isEmpty();
    cmdBack->setDefault(chosen);
    cmdNext->setDefault(!chosen);
}

void frmBroadSelDelAcc::back()
{
    const QString name = selectedName();
    if (name.isEmpty()) {
        Dialogs::warning(this,
                         QStringLiteral("Please select a broadcast delivery account\r\nbefore you "
                                        "continue."),
                         QStringLiteral("Select a broadcast delivery account"));
        return;
    }
    if (!m_replace) {
        m_entry.deliveryAccount = name;
        cmdBack->setEnabled(false);
        cmdNext->setEnabled(false);
        lstName->setEnabled(false);
        WindowToolbox::openModal(new frmBroadMsg(frmBroadMsg::Mode::AddMessage, m_entry, this));
        return;
    }
    EntryService::replaceAccount(m_entry.key(), name);
    close();
}

void frmBroadSelDelAcc::next()
{
    WindowToolbox::openModal(new frmBroDelAcc(m_replace ? frmBroDelAcc::Flow::ReplaceAccount
                                                        : frmBroDelAcc::Flow::AddMessage,
                                              m_entry, this));
}

void frmBroadSelDelAcc::done(int result)
{
    AccountListWindow::done(result);
}

} // namespace corvane
