/*
 * Lets the user pick one catalogue list and stores it in the broadcast group given at
 * construction. The constructor builds the window around a list picker, wires the signals and then
 * fills the picker from the catalogue. Choosing a row shows its description and unlocks OK, which
 * runs the checks in ok() and closes the window only once the entry service reports the list as
 * added.
 */
#include "broadcast/ui/frmBroadAddLst.h"

#include "broadcast/EntryService.h"
#include "broadcast/ui/frmBroadMgr.h"
#include "core/Error.h"
#include "datastore/Statement.h"
#include "lists/ListCatalog.h"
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

namespace {
const QString Title = QStringLiteral("Broadcast Manager");
}

frmBroadAddLst::frmBroadAddLst(const QString& group, QWidget* parent)
    : QDialog(parent)
    , m_group(group)
{
    using namespace WindowToolbox;
    setObjectName(QStringLiteral("frmBroadAddLst"));
    setWindowTitle(QStringLiteral(" Add a list for broadcasting"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner(QStringLiteral("After adding a list, click on it and use your mouse "
                                            "right button to add a message for broadcasting."),
                             this));
    m_picker = new ListPicker(ListPicker::Arrangement::Stacked, this);
    m_picker->setListCaption(QStringLiteral("Select a list for broadcasting"));
    m_picker->setDescriptionCaption(QStringLiteral("Description"));
    // Both pointers alias widgets held by the picker, so a selection read through lstName is the
    // picker's own selection.
    lstName = m_picker->list;
    txtDesc = m_picker->description;
    layout->addWidget(m_picker);
    auto* buttons = new QHBoxLayout;
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdOK = button(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
    cmdOK->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    layout->addLayout(buttons);
    // OK stays locked until showDescription first returns true for a row. Nothing locks it again
    // afterwards, which is why ok() still tests for an empty selection.
    cmdOK->setEnabled(false);
    setFixedSize(420, 380);

    connect(lstName, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_picker->showDescription(lstName->currentRow()))
            cmdOK->setEnabled(true);
    });
    connect(cmdOK, &QPushButton::clicked, this,
            guarded(
                this, [this] { ok(); }, Title));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    // A catalogue that cannot be read is reported here, so the exception does not leave the
    // constructor and the window can still be cancelled.
    try {
        m_picker->setItems(ListPicker::itemsOf(ListCatalog::lists()));
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), Title);
    }
}

void frmBroadAddLst::ok()
{
    const QString& group = m_group;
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
    // An empty list is only worth a reminder: there is no return here, so a list with 0 members is
    // still added.
    if (EntryService::memberCount(list) == 0) {
        Dialogs::info(this,
                      QStringLiteral("The email list that you choose does not contain any "
                                     "emails."),
                      QStringLiteral("Reminder"));
    }
    // The outcome is tested even after the duplicate check above; anything but Added shows its
    // message and keeps the window open for another choice.
    const EntryService::AddOutcome outcome = EntryService::addList(group, list);
    if (outcome != EntryService::AddOutcome::Added) {
        Dialogs::warning(this, EntryService::outcomeMessage(outcome), Title);
        return;
    }
    close();
}

} // namespace corvane
