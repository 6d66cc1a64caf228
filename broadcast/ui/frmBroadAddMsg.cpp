#include "broadcast/ui/frmBroadAddMsg.h"

#include "broadcast/EntryService.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "core/Error.h"
#include "core/TextEncoding.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeView>
#include <QVBoxLayout>

namespace corvane {

frmBroadAddMsg::frmBroadAddMsg(const QString& group, const QString& list, QWidget* parent)
    : QDialog(parent)
    , m_group(group)
    , m_list(list)
{
    using namespace WindowToolbox;
    setObjectName(QStringLiteral("frmBroadAddMsg"));
    setWindowTitle(QStringLiteral(" Add a message for broadcasting"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        banner(QStringLiteral("Select a message for broadcasting and click Next"), this));

    // The folders as a tree: every folder of the computer, drives and volumes at its roots.
    m_folders = new QFileSystemModel(this);
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_folders->setRootPath(QString());
    treFolders = new QTreeView(this);
    treFolders->setObjectName(QStringLiteral("treFolders"));
    treFolders->setModel(m_folders);
    treFolders->setHeaderHidden(true);
    treFolders->setSortingEnabled(true);
    treFolders->sortByColumn(0, Qt::AscendingOrder);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        treFolders->hideColumn(column);

    auto* files = new QWidget(this);
    auto* fileColumn = new QVBoxLayout(files);
    fileColumn->setContentsMargins(0, 0, 0, 0);
    txtFilter = lineEdit(QStringLiteral("txtFilter"), files);
    txtFilter->setPlaceholderText(QStringLiteral("Filter by name"));
    txtFilter->setClearButtonEnabled(true);
    File1 = new QListWidget(files);
    File1->setObjectName(QStringLiteral("File1"));
    fileColumn->addWidget(txtFilter);
    fileColumn->addWidget(File1, 1);

    txtPreview = new QTextBrowser(this);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    // A message's links are not followed from here, nor anything fetched from the network.
    txtPreview->setOpenLinks(false);
    txtPreview->setPlaceholderText(QStringLiteral("The chosen message shows here."));

    auto* panes = new QSplitter(Qt::Horizontal, this);
    panes->setObjectName(QStringLiteral("splPanes"));
    panes->addWidget(treFolders);
    panes->addWidget(files);
    panes->addWidget(txtPreview);
    panes->setStretchFactor(0, 2);
    panes->setStretchFactor(1, 2);
    panes->setStretchFactor(2, 3);
    layout->addWidget(panes, 1);

    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("Next"), this);
    cmdNext->setDefault(true); // Enter in the filter or the lists goes on with the chosen file
    layout->addLayout(buttonRow({cmdCancel, cmdNext}));
    setMinimumSize(560, 380);
    resize(860, 460);

    setFolder(QDir::currentPath());
    connect(treFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A folder that cannot be read leaves the file list where it was.
                if (current.isValid())
                    setFolder(m_folders->filePath(current));
            });
    connect(txtFilter, &QLineEdit::textChanged, this, &frmBroadAddMsg::applyFilter);
    connect(File1, &QListWidget::currentItemChanged, this, &frmBroadAddMsg::showPreview);
    connect(File1, &QListWidget::itemActivated, this, [this] { cmdNext->click(); });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        try {
            next();
        } catch (const Error& error) {
            Dialogs::warning(this, error.fullText());
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

bool frmBroadAddMsg::setFolder(const QString& path)
{
    QDir dir(path);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable())
        return false;
    const QString folder = QDir::cleanPath(dir.absolutePath());
    const bool moved = folder != m_folder;
    m_folder = folder;
    if (moved) {
        const QModelIndex at = m_folders->index(m_folder);
        const QSignalBlocker block(treFolders->selectionModel());
        treFolders->setCurrentIndex(at);
        treFolders->scrollTo(at);
    }

    File1->clear();
    // The picker lists message files whatever the letter case of their ending.
    dir.setNameFilters(
        {QStringLiteral("*.htm"), QStringLiteral("*.html"), QStringLiteral("*.txt")});
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        File1->addItem(file.fileName());
    applyFilter();
    return true;
}

void frmBroadAddMsg::applyFilter()
{
    const QString wanted = txtFilter->text().trimmed();
    for (int row = 0; row < File1->count(); ++row) {
        QListWidgetItem* item = File1->item(row);
        const bool shown = item->text().contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (!shown && item->isSelected())
            item->setSelected(false);
    }
    // A message filtered away is no longer the one chosen.
    showPreview();
}

void frmBroadAddMsg::showPreview()
{
    const QListWidgetItem* item = File1->currentItem();
    if (!item || item->isHidden()) {
        txtPreview->clear();
        return;
    }
    QFile file(m_folder + QLatin1Char('/') + item->text());
    if (!file.open(QIODevice::ReadOnly)) {
        txtPreview->setPlainText(QStringLiteral("The message cannot be read."));
        return;
    }
    const QString text = TextEncoding::decodeFileText(file.read(PreviewBytes));
    // Pictures the message takes from its own folder show as they will in the copies.
    txtPreview->setSearchPaths({m_folder});
    if (item->text().endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        txtPreview->setPlainText(text);
    else
        txtPreview->setHtml(text);
}

void frmBroadAddMsg::next()
{
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    const QString file = selected.isEmpty() ? QString() : selected.first()->text();
    // The question is put with the bare file name, so the folder it lies in plays no part in
    // whether the message counts as existing.
    if (EntryService::messageExists(m_group, m_list, file)) {
        Dialogs::warning(this,
                         QStringLiteral("Message already exists, please choose another message."));
        return;
    }
    if (file.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Please select a message before proceeding."));
        return;
    }
    // The entry holds both forms of the file: message is the bare name and filename the full
    // native path, for example letter.htm and C:\mail\letter.htm on Windows.
    BroadcastEntry entry;
    entry.group = m_group;
    entry.list = m_list;
    entry.message = file;
    entry.filename = QDir::toNativeSeparators(m_folder + QLatin1Char('/') + file);
    WindowToolbox::openModal(
        new frmBroadSelDelAcc(frmBroadSelDelAcc::Flow::AddMessage, entry, this));
}

} // namespace corvane
