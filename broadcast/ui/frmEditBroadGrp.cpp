#include "broadcast/ui/frmEditBroadGrp.h"

#include "broadcast/GroupService.h"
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
    m_picker = new ListPicker(ListPicker::Arrangement::Stacked, this);
    m_picker->setListCaption(QStringLiteral("Select a broadcast group to edit or delete"));
    m_picker->setDescriptionCaption(QStringLiteral("Description"));
    // Both pointers refer to widgets inside the picker, so reading or changing them acts on the
    // picker itself.
    lstName = m_picker->list;
    txtDesc = m_picker->description;
    layout->addWidget(m_picker);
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
    // Done after the list is loaded, so the buttons start disabled whatever selection signals the
    // loading caused.
    cmdOK->setEnabled(false);
    cmdDel->setEnabled(false);
}

void frmEditBroadGrp::RefreshGroups()
{
    // Cleared before the new items arrive: row 2 of the old list may be another group, or no
    // group, in the new one.
    m_current = -1;
    // The description box is the group's to edit: empty until a group is chosen.
    m_picker->setItems(ListPicker::itemsOf(GroupService::groups()), false);
}

void frmEditBroadGrp::clickName()
{
    const int row = lstName->currentRow();
    // Qt can keep a current row while nothing is selected, so both conditions are tested.
    const bool selected = row >= 0 && !lstName->selectedItems().isEmpty();
    cmdOK->setEnabled(selected);
    cmdDel->setEnabled(selected);
    if (!selected || !m_picker->showDescription(row))
        return;
    // Reached only for a selected row that showDescription() accepted; clearing the selection
    // leaves the earlier value, which is why remove() also looks at the selection.
    m_current = row;
}

void frmEditBroadGrp::ok()
{
    // With no group chosen, OK stores nothing and only closes the window.
    if (m_current >= 0 && m_current < m_picker->items().size()) {
        GroupService::describe(m_picker->items()[m_current].name, txtDesc->toPlainText());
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
    const QString name = m_picker->items()[m_current].name;
    long long lists = 0;
    long long messages = 0;
    for (const BroadcastEntry& entry : EntryService::load(name))
        ++(entry.isListRow() ? lists : messages);
    const QString question =
        QStringLiteral("Delete the broadcast group \"%1\" with its %2 and %3, and the record of "
                       "what was sent for them?")
            .arg(name,
                 DeleteQuestion::counted(lists, QStringLiteral("list"), QStringLiteral("lists")),
                 DeleteQuestion::counted(messages, QStringLiteral("message"),
                                         QStringLiteral("messages")));
    if (!DeleteQuestion::confirm(this, question, QStringLiteral("Delete a broadcast group")))
        return;
    GroupService::remove(name);
    RefreshGroups();
}

} // namespace corvane
