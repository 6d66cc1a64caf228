#pragma once

#include <QDialog>

class QComboBox;
class QListWidget;
class QPushButton;

namespace corvane {

/// Picks the message file (".htm", ".html", ".txt") for a list of the manager's group, then
/// hands over to the account selection window.
class frmBroadAddMsg : public QDialog
{
    Q_OBJECT
public:
    /// Adds to the list row of list in group (the group the manager shows).
    frmBroadAddMsg(const QString& group, const QString& list, QWidget* parent = nullptr);

    /// Shows a folder in the folder and file lists; false (nothing changes) when it cannot be
    /// read.
    bool setFolder(const QString& path);
    QString folder() const { return m_folder; }

    QListWidget* File1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QComboBox* Drive1 = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdNext = nullptr;

private:
    void fillDrives();
    void next();

    QString m_group;
    QString m_list;
    QString m_folder;
};

} // namespace corvane
