#include "broadcast/ui/frmBroadAddLst.h"

#include "broadcast/BroadcastSql.h"
#include "broadcast/EntryService.h"
#include "broadcast/ui/BroadcastWindows.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "core/Error.h"
#include "datastore/Statement.h"
#include "shell/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {
const QString Title = QStringLiteral("Broadcast Manager");
}

frmBroadAddLst::frmBroadAddLst(QWidget* parent)
    : QDialog(parent)
{
    using namespace BroadcastWindows;
    setObjectName(QStringLiteral("frmBroadAddLst"));
    setWindowTitle(QStringLiteral(" Add a list for broadcasting"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner(QStringLiteral("After adding a list, click on it and use your mouse "
                                            "right button to add a message for broadcasting."),
                             this));
    layout->addWidget(label(QStringLiteral("Select a list for broadcasting"), this));
    lstName = new QListWidget(this);
    lstName->setObjectName(QStringLiteral("lstName"));
    layout->addWidget(lstName);
    layout->addWidget(label(QStringLiteral("Description"), this));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    layout->addWidget(txtDesc);
    auto* buttons = new QHBoxLayout;
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    cmdOK->setEnabled(false);
    setFixedSize(420, 380);

    connect(lstName, &QListWidget::itemSelectionChanged, this, [this] {
        const int row = lstName->currentRow();
        if (row < 0 || row >= m_descriptions.size())
            return;
        txtDesc->setPlainText(m_descriptions[row]);
        cmdOK->setEnabled(true);
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        try {
            ok();
        } catch (const Error& error) {
            Dialogs::warning(this, error.fullText(), Title);
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    try {
        Statement rows = BroadcastSql::prepare(
            QStringLiteral("SELECT lstName, Description FROM List_Names ORDER BY rowid"));
        while (rows.step()) {
            lstName->addItem(rows.text(0));
            m_descriptions << rows.text(1);
        }
        if (!m_descriptions.isEmpty())
            txtDesc->setPlainText(m_descriptions.first());
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), Title);
    }
}

void frmBroadAddLst::ok()
{
    frmBroadMgr* manager = frmBroadMgr::instance();
    const QString group = manager ? manager->currentGroup() : QString();
    const QList<QListWidgetItem*> selected = lstName->selectedItems();
    if (selected.isEmpty())
        return;
    const QString list = selected.first()->text();
    if (EntryService::groupHasList(group, list)) {
        Dialogs::warning(this,
                         QStringLiteral("This list already exists in the group, please select "
                                        "another one."),
                         Title);
        return;
    }
    if (EntryService::memberCount(list) == 0) {
        Dialogs::info(this,
                      QStringLiteral("The email list that you choose does not contain any "
                                     "emails."),
                      QStringLiteral("Reminder"));
    }
    const EntryService::AddOutcome outcome = EntryService::addList(group, list);
    if (outcome != EntryService::AddOutcome::Added) {
        Dialogs::warning(this, EntryService::outcomeMessage(outcome), Title);
        return;
    }
    if (manager)
        manager->LoadEntries();
    close();
}

} // namespace corvane
