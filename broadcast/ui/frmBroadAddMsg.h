#pragma once

#include <QDialog>

class QFileSystemModel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class QTreeView;

namespace corvane {

/// Picks the message file (".htm", ".html", ".txt") for a list of the manager's group, then
/// hands over to the account selection window. The folders are a tree, the message files of the
/// chosen folder a list that a filter box narrows, and the chosen message shows beside them as
/// it reads.
class frmBroadAddMsg : public QDialog
{
    Q_OBJECT
public:
    /// Adds to the list row of list in group (the group the manager shows).
    frmBroadAddMsg(const QString& group, const QString& list, QWidget* parent = nullptr);

    /// Shows a folder in the folder tree and its message files in the list; false (nothing
    /// changes) when it cannot be read.
    bool setFolder(const QString& path);
    QString folder() const { return m_folder; }

    QTreeView* treFolders = nullptr;
    QLineEdit* txtFilter = nullptr; // shows only the files whose name holds its text
    QListWidget* File1 = nullptr;
    QTextBrowser* txtPreview = nullptr; // the chosen message as it reads
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;

    /// Bytes of a message the preview reads at most.
    static constexpr qint64 PreviewBytes = 512 * 1024;

private:
    void next();
    void applyFilter();
    void showPreview();

    QFileSystemModel* m_folders = nullptr;
    QString m_group;
    QString m_list;
    QString m_folder;
};

} // namespace corvane
