#pragma once

#include <QWidget>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeView;

namespace corvane {

/// "Open or delete message": a place (home, documents, mounted volumes), a folder tree under
/// it and the message files (*.html, *.txt) of the chosen folder. A double click opens a file
/// in the program the desktop associates with it; Delete removes the chosen file after
/// asking. Messages already added to the broadcast manager are not affected.
class frmOpDelMsg : public QWidget
{
    Q_OBJECT

public:
    explicit frmOpDelMsg(QWidget* parent = nullptr);

    /// The folder whose files the list shows.
    QString folder() const { return m_folder; }
    /// Shows the folder tree under place (one of the places, or any folder) and its files.
    void setPlace(const QString& place);
    /// Shows the files of folder (selected in the tree when it lies under the place).
    void setFolder(const QString& folder);
    /// Reads the file list again.
    void refreshFiles();

    QLabel* lblBanner = nullptr;
    QListWidget* File1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QComboBox* Drive1 = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdDelAll = nullptr;
    QPushButton* cmdExit = nullptr;

private:
    void fillPlaces();
    void onFileDoubleClicked(QListWidgetItem* item);
    void onOpenClicked();
    void onDeleteClicked();

    QFileSystemModel* m_folders = nullptr;
    QString m_folder;
};

} // namespace corvane
