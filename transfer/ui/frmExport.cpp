/*
 * Lets the user pick a list, a format and a target file, then runs the export behind a progress
 * window. The text of lblFN is the only place the chosen path is kept; together with the selected
 * list it decides whether OK is enabled. Handlers that change either one call applyOkRule
 * afterwards, and onOkClicked reads both back from the widgets when the export starts.
 */
#include "transfer/ui/frmExport.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPicker.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmProg.h"
#include "transfer/ExportService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

// Returns the widget it was given, so that creating, naming and storing it fit in one statement.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

frmExport::frmExport(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Export a list"));
    // The order matters: loadLists reads the catalogue from the database and fills the picker that
    // buildControls creates.
    Connections_DB::OpenDatabase();
    buildControls();
    loadLists();
}

void frmExport::buildControls()
{
    auto* banner =
        new QLabel(QStringLiteral("Select a list to export email addresses to a text file"), this);
    QFont bold = banner->font();
    bold.setBold(true);
    banner->setFont(bold);
    m_picker = new ListPicker(ListPicker::Arrangement::Stacked, this);
    m_picker->setStretch(2, 1);
    // lstName and txtDesc point at the picker's own widgets, not at further ones.
    lstName = m_picker->list;
    txtDesc = m_picker->description;
    txtDesc->setReadOnly(true);
    optText = named(new QRadioButton(QStringLiteral("Save as text file"), this), "optText");
    optCSV = named(new QRadioButton(QStringLiteral("Save as CSV"), this), "optCSV");
    // The two buttons share a parent, so Qt keeps just one of them checked; the handlers can
    // therefore test optText alone and take CSV otherwise.
    optText->setChecked(true);
    auto* folderLabel =
        new QLabel(QStringLiteral("Select directory to export your email address"), this);
    cmdLoad = named(new QPushButton(QStringLiteral("Select..."), this), "cmdLoad");
    lblFN = named(new QLabel(this), "lblFN");
    lblFN->setWordWrap(true);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOpen = named(new QPushButton(QStringLiteral("OK"), this), "cmdOpen");
    cmdOpen->setEnabled(false);
    cmdOpen->setDefault(true); // Enter exports once a list and a folder are chosen

    auto* right = new QVBoxLayout;
    right->addWidget(optText);
    right->addWidget(optCSV);
    right->addSpacing(12);
    right->addWidget(folderLabel);
    right->addWidget(cmdLoad, 0, Qt::AlignLeft);
    right->addWidget(lblFN);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_picker, 1);
    columns->addLayout(right, 1);
    auto* buttons = WindowToolbox::buttonRow({cmdCancel, cmdOpen});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(banner);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    resize(540, 340);

    connect(lstName, &QListWidget::currentRowChanged, this, &frmExport::onListChosen);
    // clicked is emitted for the user's clicks and not by setChecked, so setting the default
    // format above never runs the handler.
    connect(optText, &QRadioButton::clicked, this, &frmExport::onFormatClicked);
    connect(optCSV, &QRadioButton::clicked, this, &frmExport::onFormatClicked);
    connect(cmdLoad, &QPushButton::clicked, this, &frmExport::onChooseFileClicked);
    connect(cmdOpen, &QPushButton::clicked, this, &frmExport::onOkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { WindowToolbox::closeWindow(this); });
}

void frmExport::loadLists()
{
    m_picker->setItems(ListPicker::itemsOf(ListCatalog::lists()));
}

QString frmExport::selectedList() const
{
    return m_picker->selectedName();
}

void frmExport::applyOkRule()
{
    // Both parts are needed: a list without a path, or a path without a list, leaves OK disabled.
    cmdOpen->setEnabled(!selectedList().isEmpty() && !lblFN->text().isEmpty());
}

void frmExport::onListChosen()
{
    applyOkRule();
    const QString list = selectedList();
    // With no list selected the description shown before stays.
    if (!list.isEmpty())
        txtDesc->setPlainText(ListCatalog::description(list));
}

void frmExport::onFormatClicked()
{
    // A file chosen for one format is not kept for the other.
    lblFN->clear();
    // The path is empty now, so this disables OK until a file is chosen again.
    applyOkRule();
}

void frmExport::onChooseFileClicked()
{
    const QString filter = optText->isChecked() ? QStringLiteral("Text File (*.txt)")
                                                : QStringLiteral("CSV File (*.csv)");
    const QString path =
        Dialogs::instance().saveFile(this, QStringLiteral("Save List As..."), QString(), filter);
    // A cancelled dialog gives an empty path; the file chosen earlier, if there is one, stays in
    // force.
    if (path.isEmpty())
        return;
    lblFN->setText(path);
    applyOkRule();
}

void frmExport::onOkClicked()
{
    const QString list = selectedList();
    const ExportFormat format = optText->isChecked() ? ExportFormat::Text : ExportFormat::Csv;
    try {
        // Declared outside the inner block because it is read after the progress window is gone.
        ExportResult result;
        {
            // The block ends the progress window's life before a message box opens, and also when
            // exportList throws.
            frmProg progress(this);
            result = ExportService::exportList(list, lblFN->text(), format, progress.reporter());
        }
        if (result.emptyList)
            Dialogs::info(this, QStringLiteral("This list does not contain any emails."));
        // Reads the description again and applies the OK rule, which can enable the button; the
        // last line of this method has the final say.
        onListChosen();
        Dialogs::info(this, QStringLiteral("Export Completed."));
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
    }
    // Runs after success and after a caught error alike: OK stays disabled until another list or
    // file is chosen, so a second click cannot repeat the same export.
    cmdOpen->setEnabled(false);
}

} // namespace corvane
