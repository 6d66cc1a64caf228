#include "broadcast/ui/frmEditBroadGrp.h"

#include "broadcast/ui/frmBroadMgr.h"
#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

frmEditBroadGrp::frmEditBroadGrp(QWidget* parent)
    : QDialog(parent)
{
    using namespace WindowToolbox;
    setObjectName(QStringLiteral("frmEditBroadGrp"));
    setWindowTitle(QStringLiteral(" Edit a broadcast group"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        banner(QStringLiteral("To delete a broadcast group, click delete.") +
                   QString(41, QLatin1Char(' ')) +
                   QStringLiteral("To edit description, click OK when finish and exit."),
               this));
    layout->addWidget(label(QStringLiteral("Select a broadcast group to edit or delete"), this));
    lstName = new QListWidget(this);
    lstName->setObjectName(QStringLiteral("lstName"));
    layout->addWidget(lstName);
    layout->addWidget(label(QStringLiteral("Description"), this));
    txtDesc = new QPlainTextEdit(this);
    txtDesc->setObjectName(QStringLiteral("txtDesc"));
    layout->addWidget(txtDesc);
    auto* buttons = new QHBoxLayout;
    cmdDel = button(QStringLiteral("cmdDel"), QStringLiteral("Delete"), this);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    buttons->addWidget(cmdDel);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    resize(420, 380);

    connect(lstName, &QListWidget::itemSelectionChanged, this,
            WindowToolbox::guarded(
                this, [this] { clickName(); }, QStringLiteral("Broadcast group")));
    connect(cmdOK, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { ok(); }, QStringLiteral("Broadcast group")));
    connect(cmdDel, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { remove(); }, QStringLiteral("Broadcast group")));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    Connections_DB::OpenDatabase();
    RefreshGroups();
    cmdOK->setEnabled(false);
    cmdDel->setEnabled(false);
}

void frmEditBroadGrp::RefreshGroups()
{
    m_groups = GroupService::groups();
    m_current = -1;
    txtDesc->clear();
    const QSignalBlocker block(lstName);
    lstName->clear();
    for (const BroadcastGroup& group : m_groups)
        lstName->addItem(group.name);
}

void frmEditBroadGrp::clickName()
{
    const int row = lstName->currentRow();
    const bool selected = row >= 0 && !lstName->selectedItems().isEmpty();
    cmdOK->setEnabled(selected);
    cmdDel->setEnabled(selected);
    if (!selected || row >= m_groups.size())
        return;
    m_current = row;
    txtDesc->setPlainText(m_groups[row].description);
}

void frmEditBroadGrp::ok()
{
    if (m_current >= 0 && m_current < m_groups.size()) {
        GroupService::describe(m_groups[m_current].name, txtDesc->toPlainText());
        Dialogs::info(this, QStringLiteral("Broadcast group is updated"),
                      QStringLiteral("Broadcast group"));
    }
    close();
}

void frmEditBroadGrp::remove()
{
    if (lstName->selectedItems().isEmpty() || m_current < 0) {
        Dialogs::info(this,
                      QStringLiteral("Please select the broadcast group that you wish to "
                                     "delete."),
                      QStringLiteral("Select Group."));
        return;
    }
    const Dialogs::Answer answer = Dialogs::instance().message(
        this, QStringLiteral("Are you sure to delete this broadcast group ?"),
        QStringLiteral("Warning !"), Dialogs::Icon::None, Dialogs::Buttons::OkCancel);
    if (answer != Dialogs::Answer::Ok)
        return;
    GroupService::remove(m_groups[m_current].name);
    RefreshGroups();
}

} // namespace corvane
