#include "transfer/ui/frmImport.h"

#include "core/Error.h"
#include "datastore/Connections_DB.h"
#include "lists/ListCatalog.h"
#include "lists/ui/frmCreate.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPicker.h"
#include "shell/ui/WindowToolbox.h"
#include "shell/ui/frmProg.h"
#include "transfer/ImportService.h"
#include "transfer/ui/ImportReport.h"
#include "transfer/ui/frmImportWiz.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

// The format names are both the rows the user sees and the keys the code compares: filterOf and
// onOkClicked test the item's text against these constants, so the list has to be filled from them
// too.
const QString Title = QStringLiteral("Import Data");
const QString Csv = QStringLiteral("CSV");
const QString TextFile = QStringLiteral("Text File");
const QString TextWithAt = QStringLiteral("Text File with '@'");

// Hands back the pointer it was given, so a widget can be created, named and stored in one
// statement.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString filterOf(const QString& format)
{
    if (format == TextFile)
        return QStringLiteral("Text File (*.txt)");
    if (format == Csv)
        return QStringLiteral("CSV File (*.csv)");
    // The '@' format lands here: it is neither TextFile nor Csv, so its dialog offers files of all
    // kinds.
    return QStringLiteral("All Files (*)");
}

} // namespace

frmImport::frmImport(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(Title);
    // The order matters: the database is opened before LoadLists asks the catalogue, and
    // buildControls has to create m_picker before LoadLists fills it.
    Connections_DB::OpenDatabase();
    buildControls();
    LoadLists();
}

QStringList frmImport::formats()
{
    return {Csv, TextFile, TextWithAt};
}

void frmImport::buildControls()
{
    auto* banner = new QLabel(QStringLiteral(" Select a list to import email data into it"), this);
    QFont bold = banner->font();
    bold.setBold(true);
    banner->setFont(bold);
    m_picker = new ListPicker(ListPicker::Arrangement::Stacked, this, QStringLiteral("lstList"));
    m_picker->setStretch(2, 1);
    lstList = m_picker->list;
    lblTotalEmail = named(new QLabel(QStringLiteral("Emails: 0"), this), "lblTotalEmail");
    cmdNew = named(new QPushButton(QStringLiteral("New List"), this), "cmdNew");
    txtDesc = m_picker->description;
    txtDesc->setReadOnly(true);

    auto* step1 = new QLabel(QStringLiteral("1"), this);
    auto* step1Text = new QLabel(QStringLiteral(" Select a format"), this);
    lstFormat = named(new QListWidget(this), "lstFormat");
    lstFormat->addItems(formats());
    auto* step2 = new QLabel(QStringLiteral("2"), this);
    auto* step2Text = new QLabel(QStringLiteral(" Select & Load the file"), this);
    for (QLabel* step : {step1, step2}) {
        step->setFont(bold);
    }
    cmdLoad = named(new QPushButton(QStringLiteral("Select..."), this), "cmdLoad");
    lblFN = named(new QLabel(this), "lblFN");
    lblFN->setWordWrap(true);
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdCancel");
    cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    cmdOK->setEnabled(false);
    cmdOK->setDefault(true); // Enter goes on once a list and a file are chosen

    auto* left = new QVBoxLayout;
    left->addWidget(banner);
    left->addWidget(m_picker, 1);
    auto* countRow = new QHBoxLayout;
    countRow->addWidget(lblTotalEmail, 1);
    countRow->addWidget(cmdNew);
    m_picker->descriptionPart()->insertLayout(0, countRow);

    auto* right = new QGridLayout;
    right->addWidget(step1, 0, 0);
    right->addWidget(step1Text, 0, 1);
    right->addWidget(lstFormat, 1, 1);
    right->addWidget(step2, 2, 0);
    right->addWidget(step2Text, 2, 1);
    right->addWidget(cmdLoad, 3, 1, Qt::AlignLeft);
    right->addWidget(lblFN, 4, 1);
    right->setRowStretch(5, 1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* buttons = WindowToolbox::buttonRow({cmdCancel, cmdOK});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    resize(560, 360);

    connect(lstList, &QListWidget::currentRowChanged, this, &frmImport::onListChosen);
    connect(cmdNew, &QPushButton::clicked, this, &frmImport::onNewListClicked);
    connect(cmdLoad, &QPushButton::clicked, this, &frmImport::onChooseFileClicked);
    connect(cmdOK, &QPushButton::clicked, this, &frmImport::onOkClicked);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { WindowToolbox::closeWindow(this); });
}

void frmImport::LoadLists()
{
    m_picker->setItems(ListPicker::itemsOf(ListCatalog::lists()));
}

QString frmImport::selectedList() const
{
    return m_picker->selectedName();
}

QString frmImport::fileTitle() const
{
    // Takes only the last part of the path: "/data/friends.csv" gives "friends.csv". Before a file
    // is chosen the label is empty and so is the title.
    return QFileInfo(lblFN->text()).fileName();
}

void frmImport::onListChosen()
{
    const QString list = selectedList();
    // With nothing selected, the previous description and count stay on display.
    if (list.isEmpty())
        return;
    txtDesc->setPlainText(ListCatalog::description(list));
    lblTotalEmail->setText(QStringLiteral("Emails: %1").arg(ListCatalog::memberCount(list)));
}

void frmImport::onNewListClicked()
{
    // The create window comes back here instead of opening the list editor; one at a time.
    if (!m_create) {
        // m_create is a QPointer, so it turns null by itself if the window is destroyed and the
        // next click makes a new one. While the window exists it is shown again, and the signal
        // stays connected just once.
        m_create = new frmCreate;
        connect(m_create, &frmCreate::listCreated, this, &frmImport::listCreated);
    }
    WindowToolbox::showWindow(m_create);
    m_create->txtListName->setFocus();
}

void frmImport::listCreated(const QString& name)
{
    // The reload has to come first, because the new name is not among the rows until the catalogue
    // has been read again.
    LoadLists();
    // The list just made is the one to import into.
    const QList<QListWidgetItem*> found = lstList->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) {
        // Moving the current row also triggers onListChosen, which brings the description and the
        // count in line with the new list.
        lstList->setCurrentItem(found.first());
        found.first()->setSelected(true);
    }
}

void frmImport::onChooseFileClicked()
{
    if (selectedList().isEmpty()) {
        Dialogs::warning(
            this, QStringLiteral("Please select a list to import the email data into."), Title);
        return;
    }
    const QListWidgetItem* format = lstFormat->currentItem();
    // A row can be current in a QListWidget without being selected, so both are checked before its
    // text is used.
    if (!format || !format->isSelected()) {
        Dialogs::warning(this, QStringLiteral("Please select a format from the list."), Title);
        return;
    }
    const QString path = Dialogs::instance().openFile(this, QStringLiteral("Open"), QString(),
                                                      filterOf(format->text()));
    // A cancelled dialog changes nothing: an earlier file stays chosen and OK keeps its state.
    if (path.isEmpty())
        return;
    lblFN->setText(path);
    cmdOK->setEnabled(true);
}

void frmImport::onOkClicked()
{
    if (selectedList().isEmpty()) {
        Dialogs::warning(
            this, QStringLiteral("Please select a list to import the email data into."), Title);
        return;
    }
    cmdOK->setEnabled(false);
    if (lstFormat->currentItem() && lstFormat->currentItem()->text() == Csv) {
        auto* wizard = new frmImportWiz(lblFN->text(), fileTitle(), selectedList());
        // Once the file is in, this window's work is done: it goes with the wizard rather than
        // stay behind with the list's count of before. A wizard closed without importing
        // leaves the file ready to try again.
        connect(wizard, &frmImportWiz::imported, this,
                [this] { WindowToolbox::closeWindow(this); });
        connect(wizard, &QObject::destroyed, cmdOK, [this] { cmdOK->setEnabled(true); });
        WindowToolbox::showWindow(wizard);
        return;
    }
    importText();
}

void frmImport::importText()
{
    const QString list = selectedList();
    try {
        frmProg progress(this);
        const ImportResult result =
            ImportService::importText(list, lblFN->text(), progress.reporter());
        Dialogs::info(this,
                      QStringLiteral("The Text File '%1' has been successfully imported into '%2'")
                              .arg(fileTitle(), list) +
                          ImportReport::text(result),
                      QStringLiteral("Success."));
    } catch (const Error& error) {
        WindowToolbox::showError(this, error);
        return;
    }
    // The import is done: the window does not stay behind with the list's count of before.
    WindowToolbox::closeWindow(this);
}

} // namespace corvane
