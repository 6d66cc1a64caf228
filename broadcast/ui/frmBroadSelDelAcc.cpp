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
    layout->addWidget(banner(QStringLiteral("If you have not created a broadcast delivery account, "
                                            "click Next to continue and create one at the same "
                                            "time or click BACK to use the selected account."),
                             this));
    picker()->setListCaption(QStringLiteral("Select broadcast delivery account for this message"));
    layout->addWidget(picker());
    auto* buttons = new QHBoxLayout;
    cmdBack = button(QStringLiteral("cmdBack"), QStringLiteral("Back"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("Next"), this);
    cmdNext->setDefault(true);
    buttons->addWidget(cmdBack);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdNext);
    layout->addLayout(buttons);
    resize(420, 380);

    connect(lstName, &QListWidget::itemSelectionChanged, this, [this] {
        if (showClicked())
            m_entry.deliveryAccount = selectedName();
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
        // The controls are locked before the message window opens, so the account handed over
        // cannot be changed behind it.
        cmdBack->setEnabled(false);
        cmdNext->setEnabled(false);
        lstName->setEnabled(false);
        WindowToolbox::openModal(new frmBroadMsg(frmBroadMsg::Mode::AddMessage, m_entry, this));
        return;
    }
    // The replacement is stored at once under the entry's key. If the service throws, close() is
    // skipped and the window keeps its selection.
    EntryService::replaceAccount(m_entry.key(), name);
    close();
}

void frmBroadSelDelAcc::next()
{
    // The wizard has its own Flow enum, so the case is translated. No selection is needed here:
    // the entry goes along as it stands.
    WindowToolbox::openModal(new frmBroDelAcc(m_replace ? frmBroDelAcc::Flow::ReplaceAccount
                                                        : frmBroDelAcc::Flow::AddMessage,
                                              m_entry, this));
}

void frmBroadSelDelAcc::done(int result)
{
    AccountListWindow::done(result);
}

} // namespace corvane
