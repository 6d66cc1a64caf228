#include "broadcast/ui/frmBroadSelDelAcc.h"

#include "broadcast/EntryService.h"
#include "broadcast/ui/BroadcastWindows.h"
#include "broadcast/ui/frmBroDelAcc.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "broadcast/ui/frmBroadMsg.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "shell/SessionState.h"
#include "shell/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmBroadSelDelAcc::frmBroadSelDelAcc(QWidget* parent)
    : AccountListWindow(parent)
{
    using namespace BroadcastWindows;
    setObjectName(QStringLiteral("frmBroadSelDelAcc"));
    setWindowTitle(QStringLiteral(" Select a broadcast delivery account"));
    m_replace = SessionState::instance().gMode == QLatin1String("newacc");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner(QStringLiteral("If you have not created a broadcast delivery account, "
                                            "click NEXT to continue and create one at the same "
                                            "time or click BACK to use the selected account."),
                             this));
    layout->addWidget(
        label(QStringLiteral("Select broadcast delivery account for this message"), this));
    layout->addWidget(lstName);
    layout->addWidget(label(QStringLiteral("Description"), this));
    layout->addWidget(txtDesc);
    auto* buttons = new QHBoxLayout;
    cmdBack = button(QStringLiteral("cmdBack"), QStringLiteral("Back"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("Next"), this);
    buttons->addWidget(cmdBack);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdNext);
    layout->addLayout(buttons);
    resize(420, 380);

    const auto guarded = [this](void (frmBroadSelDelAcc::*run)()) {
        return [this, run] {
            try {
                (this->*run)();
            } catch (const Error& error) {
                Dialogs::warning(this, error.fullText(), windowTitle().trimmed());
            }
        };
    };
    connect(lstName, &QListWidget::itemSelectionChanged, this, [this] {
        if (showClicked())
            SessionState::instance().gEntryAccount = selectedName();
    });
    connect(cmdBack, &QPushButton::clicked, this, guarded(&frmBroadSelDelAcc::back));
    connect(cmdNext, &QPushButton::clicked, this, guarded(&frmBroadSelDelAcc::next));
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
    SessionState& state = SessionState::instance();
    if (name.isEmpty()) {
        Dialogs::warning(this,
                         QStringLiteral("Please select a broadcast delivery account\r\nbefore you "
                                        "continue."),
                         QStringLiteral("Select a broadcast delivery account"));
        return;
    }
    if (!m_replace) {
        state.gEntryAccount = name;
        cmdBack->setEnabled(false);
        cmdNext->setEnabled(false);
        lstName->setEnabled(false);
        BroadcastWindows::openModal(new frmBroadMsg(this));
        return;
    }
    const QString group = state.gBroadGroup;
    EntryService::replaceAccount({group, state.gEntryList, state.gEntryMessage}, name);
    close();
    if (frmBroadMgr* manager = frmBroadMgr::instance()) {
        manager->showGroup(group);
        manager->LoadEntries();
    }
}

void frmBroadSelDelAcc::next()
{
    SessionState::instance().gMode = m_replace ? QStringLiteral("newacc") : QString();
    auto* wizard = new frmBroDelAcc(this);
    wizard->setAddMessageFlow(!m_replace);
    BroadcastWindows::openModal(wizard);
}

void frmBroadSelDelAcc::done(int result)
{
    SessionState::instance().gMode.clear();
    AccountListWindow::done(result);
}

} // namespace corvane
