#include "broadcast/ui/frmBroadAddMsg.h"

#include "broadcast/EntryService.h"
#include "broadcast/ui/frmBroadSelDelAcc.h"
#include "core/Error.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/WindowToolbox.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace corvane {

namespace {
const QString ParentFolder = QStringLiteral("..");
}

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
    auto* lists = new QHBoxLayout;
    File1 = new QListWidget(this);
    File1->setObjectName(QStringLiteral("File1"));
    auto* right = new QVBoxLayout;
    Dir1 = new QListWidget(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    right->addWidget(Dir1, 1);
    right->addWidget(Drive1);
    lists->addWidget(File1, 1);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);
    auto* buttons = new QHBoxLayout;
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), this);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral("Next"), this);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdNext);
    layout->addLayout(buttons);
    setFixedSize(560, 380);

    fillDrives();
    setFolder(QDir::currentPath());
    connect(Drive1, &QComboBox::activated, this, [this] {
        // A volume that cannot be read leaves the folder list where it was.
        setFolder(Drive1->currentData().toString());
    });
    connect(Dir1, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { setFolder(item->data(Qt::UserRole).toString()); });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        try {
            next();
        } catch (const Error& error) {
            Dialogs::warning(this, error.fullText());
        }
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

void frmBroadAddMsg::fillDrives()
{
    const QSignalBlocker block(Drive1);
    Drive1->clear();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        const QString name = volume.displayName() == root
                                 ? QDir::toNativeSeparators(root)
                                 : QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(root),
                                                                 volume.displayName());
        Drive1->addItem(name, root);
    }
}

bool frmBroadAddMsg::setFolder(const QString& path)
{
    QDir dir(path);
    if (path.isEmpty() || !dir.exists() || !dir.isReadable())
        return false;
    m_folder = QDir::cleanPath(dir.absolutePath());

    Dir1->clear();
    if (!dir.isRoot()) {
        auto* up = new QListWidgetItem(ParentFolder, Dir1);
        up->setData(Qt::UserRole, QDir::cleanPath(m_folder + QStringLiteral("/..")));
    }
    for (const QFileInfo& sub :
         dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        auto* item = new QListWidgetItem(sub.fileName(), Dir1);
        item->setData(Qt::UserRole, sub.absoluteFilePath());
    }

    File1->clear();
    // The picker lists message files whatever the letter case of their ending.
    dir.setNameFilters(
        {QStringLiteral("*.htm"), QStringLiteral("*.html"), QStringLiteral("*.txt")});
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        File1->addItem(file.fileName());

    const QStorageInfo volume(m_folder);
    const int drive = Drive1->findData(volume.rootPath());
    if (drive >= 0) {
        const QSignalBlocker block(Drive1);
        Drive1->setCurrentIndex(drive);
    }
    return true;
}

void frmBroadAddMsg::next()
{
    const QList<QListWidgetItem*> selected = File1->selectedItems();
    const QString file = selected.isEmpty() ? QString() : selected.first()->text();
    if (EntryService::messageExists(m_group, m_list, file)) {
        Dialogs::warning(this,
                         QStringLiteral("Message already exists, please choose another message."));
        return;
    }
    if (file.isEmpty()) {
        Dialogs::warning(this, QStringLiteral("Please select a message before proceeding."));
        return;
    }
    BroadcastEntry entry;
    entry.group = m_group;
    entry.list = m_list;
    entry.message = file;
    entry.filename = QDir::toNativeSeparators(m_folder + QLatin1Char('/') + file);
    WindowToolbox::openModal(
        new frmBroadSelDelAcc(frmBroadSelDelAcc::Flow::AddMessage, entry, this));
}

} // namespace corvane
