/*
 * Shows the suppressed addresses in a grid and lets the user add, remove, import and export them.
 * SuppressionList holds the data, and the model behind the grid is a copy that reload builds anew
 * each time. The handlers for adding, removing and importing change SuppressionList and leave the
 * grid alone; the suppressionsChanged signal then brings the change back through reload. The
 * button handlers run inside WindowToolbox::guarded, and what they do not catch themselves passes
 * on to it.
 */
#include "lists/ui/frmSuppress.h"

#include "core/Error.h"
#include "datastore/ChangeNotifier.h"
#include "datastore/Connections_DB.h"
#include "datastore/SuppressionList.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace corvane {
namespace {

const QString Title = QStringLiteral("Suppressed Addresses");

// The reasons the add row offers, in the order of the combo box. The first one is preselected,
// because a combo box makes its first item current.
constexpr SuppressionReason ChoosableReasons[] = {
    SuppressionReason::Manual, SuppressionReason::Unsubscribed, SuppressionReason::HardBounce,
    SuppressionReason::Complaint};

// Builds one grid row, its cells in the order of the header labels set in the constructor. The
// items are allocated here and belong to the model once appendRow has taken them.
QList<QStandardItem*> rowOf(const Suppression& entry)
{
    QString detail = entry.note;
    // A note "Refused" with group "12" gives "Refused (broadcast 12)". With an empty note the text
    // would start with a blank, which trimmed() takes off. Both values go into one arg call, so a
    // "%2" typed in a note is not replaced by the group.
    if (!entry.group.isEmpty())
        detail = QStringLiteral("%1 (broadcast %2)").arg(detail, entry.group).trimmed();
    QList<QStandardItem*> row{
        new QStandardItem(entry.address),
        new QStandardItem(SuppressionList::reasonCaption(entry.reason)),
        new QStandardItem(entry.date.toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
        new QStandardItem(detail)};
    // Standard items are editable by default, and an edit in the grid would change only the model,
    // not the suppression list.
    for (QStandardItem* item : row)
        item->setEditable(false);
    return row;
}

} // namespace

frmSuppress::frmSuppress(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSuppress"));
    setWindowTitle(Title);
    Connections_DB::OpenDatabase();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(WindowToolbox::label(
        QStringLiteral("No broadcast sends to these addresses, whatever list holds them."), this,
        QStringLiteral("lblInfo")));
    m_model = new QStandardItemModel(0, 4, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Address"), QStringLiteral("Reason"),
                                        QStringLiteral("Date"), QStringLiteral("Note")});
    grdSuppress = new QTableView(this);
    grdSuppress->setObjectName(QStringLiteral("grdSuppress"));
    grdSuppress->setModel(m_model);
    grdSuppress->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSuppress->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdSuppress->verticalHeader()->hide();
    grdSuppress->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdSuppress, 1);
    lblCount = WindowToolbox::label(QString(), this, QStringLiteral("lblCount"));
    layout->addWidget(lblCount);
    layout->addWidget(buildAddRow());
    layout->addWidget(buildButtonRow());

    // Connected before the first load. Without this connection the grid would not show the
    // window's own additions and removals either, as their handlers do not call reload.
    connect(&ChangeNotifier::instance(), &ChangeNotifier::suppressionsChanged, this,
            &frmSuppress::reload);
    reload();
    resize(720, 480);
}

QWidget* frmSuppress::buildAddRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WindowToolbox::label(QStringLiteral("Address:"), row));
    txtAddress = WindowToolbox::lineEdit(QStringLiteral("txtAddress"), row);
    layout->addWidget(txtAddress, 1);
    cboReason = new QComboBox(row);
    cboReason->setObjectName(QStringLiteral("cboReason"));
    // The enum value travels as the item's data, and onAddClicked turns it back into a
    // SuppressionReason. The caption is only for display, so its wording can change freely.
    for (const SuppressionReason reason : ChoosableReasons)
        cboReason->addItem(SuppressionList::reasonCaption(reason), int(reason));
    layout->addWidget(cboReason);
    cmdAdd = WindowToolbox::button(QStringLiteral("cmdAdd"), QStringLiteral("Add"), row);
    layout->addWidget(cmdAdd);
    connect(cmdAdd, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { onAddClicked(); }, Title));
    // Return goes through the button's click and so takes the same guarded path as the mouse.
    connect(txtAddress, &QLineEdit::returnPressed, cmdAdd, &QPushButton::click);
    return row;
}

QWidget* frmSuppress::buildButtonRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    cmdRemove =
        WindowToolbox::button(QStringLiteral("cmdRemove"), QStringLiteral("Remove selected"), row);
    cmdImport = WindowToolbox::button(QStringLiteral("cmdImport"),
                                      QStringLiteral("Import from file..."), row);
    cmdExport = WindowToolbox::button(QStringLiteral("cmdExport"),
                                      QStringLiteral("Export to file..."), row);
    cmdClose = WindowToolbox::button(QStringLiteral("cmdClose"), QStringLiteral("Close"), row);
    layout->addWidget(cmdRemove);
    layout->addWidget(cmdImport);
    layout->addWidget(cmdExport);
    layout->addStretch(1);
    layout->addWidget(cmdClose);
    connect(cmdRemove, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { onRemoveClicked(); }, Title));
    connect(cmdImport, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { onImportClicked(); }, Title));
    connect(cmdExport, &QPushButton::clicked, this,
            WindowToolbox::guarded(
                this, [this] { onExportClicked(); }, Title));
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    return row;
}

void frmSuppress::reload()
{
    // Removing the rows keeps the header labels; clearing the whole model would drop them too. The
    // selection goes with the rows.
    m_model->removeRows(0, m_model->rowCount());
    const QList<Suppression> entries = SuppressionList::all();
    for (const Suppression& entry : entries)
        m_model->appendRow(rowOf(entry));
    grdSuppress->resizeColumnToContents(0);
    lblCount->setText(entries.size() == 1
                          ? QStringLiteral("1 suppressed address")
                          : QStringLiteral("%1 suppressed addresses").arg(entries.size()));
    // Follows whether there are entries, not whether any are selected, so onRemoveClicked checks
    // the selection itself.
    cmdRemove->setEnabled(!entries.isEmpty());
}

void frmSuppress::onAddClicked()
{
    const QString address = txtAddress->text().trimmed();
    if (address.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Please type in an e-mail address."), Title);
        return;
    }
    const auto reason = SuppressionReason(cboReason->currentData().toInt());
    try {
        // A result of 0 means that nothing new was added. The user is told, and the field is still
        // cleared below, as after a successful addition.
        if (SuppressionList::add({address}, reason) == 0)
            Dialogs::info(this, QStringLiteral("%1 is already suppressed.").arg(address), Title);
    } catch (const Error& error) {
        // Only the complaint about the address itself is answered here. Any other error goes on to
        // the guarded wrapper around this handler.
        if (error.number() != ErrorCode::InvalidArgument)
            throw;
        // What was typed stays, selected, to be corrected.
        Dialogs::warning(this, QStringLiteral("This is not an e-mail address."), Title);
        txtAddress->selectAll();
        txtAddress->setFocus();
        return;
    }
    txtAddress->clear();
}

QStringList frmSuppress::selectedAddresses() const
{
    QStringList addresses;
    // Asking for column 0 yields one index for each selected row, and that column holds the
    // address. Going through all selected cells would return each row four times.
    for (const QModelIndex& index : grdSuppress->selectionModel()->selectedRows(0))
        addresses << index.data().toString();
    return addresses;
}

void frmSuppress::onRemoveClicked()
{
    // Taken before the question is asked. A reload while the question is open empties the
    // selection, but the addresses named in the question stay the ones removed.
    const QStringList addresses = selectedAddresses();
    if (addresses.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Please select the addresses to remove."), Title);
        return;
    }
    const QString question =
        addresses.size() == 1
            ? QStringLiteral("Send to %1 again?").arg(addresses.first())
            : QStringLiteral("Send to these %1 addresses again?").arg(addresses.size());
    if (Dialogs::ask(this, question, Title, false))
        SuppressionList::remove(addresses);
}

void frmSuppress::onImportClicked()
{
    const QString path =
        Dialogs::instance().openFile(this, QStringLiteral("Import suppressed addresses"), QString(),
                                     QStringLiteral("Text files (*.txt *.csv);;All files (*)"));
    // An empty path means that no file was chosen, so nothing is imported and no message appears.
    if (path.isEmpty())
        return;
    // The message counts the addresses newly suppressed, as returned by the import. If the import
    // throws, the message is skipped and the error leaves this handler.
    const int added = SuppressionList::importFile(path);
    Dialogs::info(this,
                  added == 1 ? QStringLiteral("1 new address was suppressed.")
                             : QStringLiteral("%1 new addresses were suppressed.").arg(added),
                  Title);
}

void frmSuppress::onExportClicked()
{
    const QString path =
        Dialogs::instance().saveFile(this, QStringLiteral("Export suppressed addresses"), QString(),
                                     QStringLiteral("Text files (*.txt)"));
    if (path.isEmpty())
        return;
    const long long written = SuppressionList::exportFile(path);
    // In the plural text the number is filled in before the path. The path goes in last, so a "%1"
    // in a file name stays as it is.
    Dialogs::info(this,
                  written == 1
                      ? QStringLiteral("1 address was written to %1.").arg(path)
                      : QStringLiteral("%1 addresses were written to %2.").arg(written).arg(path),
                  Title);
}

} // namespace corvane
