/*
 * Lets the user pick a place, walk the folder tree under it, and open or delete the message files
 * of the chosen folder. Control runs one way: the place box calls setPlace, which re-roots the
 * tree and calls setFolder, which records m_folder and has refreshFiles rebuild the list. Moving
 * the tree's current item enters the same path at setFolder. The list holds bare file names, so
 * opening and deleting both combine a name with m_folder, which must therefore change together
 * with the list.
 */
#include "messages/ui/frmOpDelMsg.h"

#include "core/Error.h"
#include "messages/MessageFolder.h"
#include "shell/ui/DeleteQuestion.h"
#include "shell/ui/DesktopLinks.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTreeView>

#include <algorithm>

namespace corvane {
namespace {

using WindowToolbox::px;

// Where the user keeps files: home, documents, then every mounted volume that holds real
// files (the system's pseudo file systems left out).
QList<QPair<QString, QString>> places()
{
    // Home goes in first because fillPlaces selects entry 0 at the start.
    QList<QPair<QString, QString>> result;
    const QString home = QDir::homePath();
    result.append({QStringLiteral("Home (%1)").arg(home), home});
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A documents folder that is home itself would show the same tree twice, and one that does not
    // exist would give an empty tree.
    if (!documents.isEmpty() && documents != home && QDir(documents).exists())
        result.append({QStringLiteral("Documents (%1)").arg(documents), documents});
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QByteArray type = volume.fileSystemType();
        if (type == "proc" || type == "sysfs" || type == "devtmpfs" || type == "tmpfs" ||
            type == "overlay" || type.startsWith("cgroup") || type == "devpts")
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName();
        // A volume without a label of its own reports its root path as the display name; showing
        // the path once avoids a text like "/data (/data)".
        result.append({name == root ? root : QStringLiteral("%1 (%2)").arg(name, root), root});
    }
    // The loop can drop the root file system, for example when "/" is an overlay mount. It is then
    // added by hand, so that the whole tree stays reachable.
    const bool hasRoot = std::any_of(result.begin(), result.end(), [](const auto& place) {
        return place.second == QLatin1String("/");
    });
    if (!hasRoot)
        result.append({QStringLiteral("/"), QStringLiteral("/")});
    return result;
}

} // namespace

frmOpDelMsg::frmOpDelMsg(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmOpDelMsg"));
    setWindowTitle(QStringLiteral(" Open or delete message"));
    // A fixed window: no minimise or maximise, no resizing.
    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(px(7800), px(5400));

    lblBanner = WindowToolbox::label(QStringLiteral("Deleting original messages here will not "
                                                    "affect those that are in the broadcast "
                                                    "manager."),
                                     this, QStringLiteral("lblBanner"));
    lblBanner->setWordWrap(true);
    lblBanner->setGeometry(px(120), px(60), px(7560), px(480));
    WindowToolbox::styleMuted(lblBanner);

    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setGeometry(px(120), px(600), px(3600), px(330));
    m_folders = new QFileSystemModel(this);
    // The tree shows folders only; files reach the window through refreshFiles instead.
    m_folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    Dir1 = new QTreeView(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(m_folders);
    for (int column = 1; column < m_folders->columnCount(); ++column)
        Dir1->hideColumn(column);
    Dir1->header()->hide();
    Dir1->setGeometry(px(120), px(1020), px(3600), px(3660));
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both columns end at the same height: 1020 + 3660 for the tree and 600 + 4080 here give 4680.
    // The right edge, 3840 + 3840 = 7680, matches that of the banner and of the Exit button, which
    // leaves a margin of 120 in the width of 7800.
    File1->setGeometry(px(3840), px(600), px(3840), px(4080));

    cmdOpen = WindowToolbox::button(QStringLiteral("cmdOpen"), QStringLiteral("Open"), this);
    cmdOpen->setDefault(true);
    cmdDelAll = WindowToolbox::button(QStringLiteral("cmdDelAll"), QStringLiteral("Delete"), this);
    cmdExit = WindowToolbox::button(QStringLiteral("cmdExit"), QStringLiteral("Exit"), this);
    cmdOpen->setGeometry(px(3840), px(4860), px(1215), px(375));
    cmdDelAll->setGeometry(px(5160), px(4860), px(1215), px(375));
    cmdExit->setGeometry(px(6465), px(4860), px(1215), px(375));
    cmdOpen->setVisible(false);

    connect(Drive1, &QComboBox::currentIndexChanged, this,
            [this](int index) { setPlace(Drive1->itemData(index).toString()); });
    // The selection model exists only once setModel has run, and another setModel would replace it
    // and leave this connection behind.
    connect(Dir1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    setFolder(m_folders->filePath(current));
            });
    connect(File1, &QListWidget::itemDoubleClicked, this, &frmOpDelMsg::onFileDoubleClicked);
    connect(cmdOpen, &QPushButton::clicked, this, &frmOpDelMsg::onOpenClicked);
    connect(cmdDelAll, &QPushButton::clicked, this, &frmOpDelMsg::onDeleteClicked);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    // Comes last because it goes through setPlace and setFolder, which use the tree, its model and
    // the file list.
    fillPlaces();
}

void frmOpDelMsg::fillPlaces()
{
    // Adding the first item to an empty combo box makes it current and emits currentIndexChanged.
    // Blocked, that does not run setPlace a first time before the explicit call below.
    const QSignalBlocker block(Drive1);
    for (const auto& [name, path] : places())
        Drive1->addItem(name, path);
    Drive1->setCurrentIndex(0);
    setPlace(Drive1->itemData(0).toString());
}

void frmOpDelMsg::setPlace(const QString& place)
{
    // setRootPath makes the model load and watch the place, and returns the index the tree needs
    // as its root.
    const QModelIndex root = m_folders->setRootPath(place);
    Dir1->setRootIndex(root);
    setFolder(place);
}

void frmOpDelMsg::setFolder(const QString& folder)
{
    m_folder = QDir::cleanPath(folder);
    const QModelIndex index = m_folders->index(m_folder);
    // The index already is the current one when the call came from a click in the tree, so nothing
    // is moved then. For other callers the blocker stops currentChanged from calling setFolder
    // again and reading the files twice.
    if (index.isValid() && index != Dir1->currentIndex()) {
        const QSignalBlocker block(Dir1->selectionModel());
        Dir1->setCurrentIndex(index);
    }
    refreshFiles();
}

void frmOpDelMsg::refreshFiles()
{
    // Clearing deletes the items and with them the selection, so item pointers taken earlier must
    // not be used after this.
    File1->clear();
    File1->addItems(MessageFolder::messageFiles(m_folder));
}

void frmOpDelMsg::onFileDoubleClicked(QListWidgetItem* item)
{
    if (item)
        DesktopLinks::openFile(m_folder + QLatin1Char('/') + item->text());
}

void frmOpDelMsg::onOpenClicked()
{
    for (const QListWidgetItem* item : File1->selectedItems())
        DesktopLinks::openFile(m_folder + QLatin1Char('/') + item->text());
}

void frmOpDelMsg::onDeleteClicked()
{
    // The list allows a single selection, so the first entry is the whole choice; the check for an
    // empty list must come before first().
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    if (selected.isEmpty())
        return;
    const QString name = selected.first()->text();
    if (!DeleteQuestion::confirm(this,
                                 QStringLiteral("Do you wish to delete ") + name + QLatin1Char('?'),
                                 QStringLiteral("Delete")))
        return;
    // A failed deletion is reported and does not leave this slot as an exception, which Qt's
    // signal delivery does not support.
    try {
        MessageFolder::deleteFile(m_folder, name);
    } catch (const Error& error) {
        Dialogs::warning(this, error.fullText(), QStringLiteral("Delete"));
    }
    // Runs after a failure too, so the list shows what the folder holds now, whether or not the
    // file went away.
    refreshFiles();
}

} // namespace corvane
