#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// The open/delete window: lists every list with its description and member count; in open
/// mode OK (or a double click) shows the list editor on the chosen list, in delete mode
/// Delete removes the chosen list with everything that belongs to it.
class frmOpen : public QWidget
{
    Q_OBJECT

public:
    explicit frmOpen(QWidget* parent = nullptr);

    /// Opens the window in open mode, or in delete mode.
    static frmOpen* open(bool deleteMode = false);

    /// Puts the window in delete mode (before it is shown): title "Delete a list", the Delete
    /// button where OK stands.
    void setDeleteMode();
    bool deleteMode() const { return m_deleteMode; }

    QLabel* lblTitle = nullptr;
    QListWidget* lstName = nullptr;
    QLabel* lblTotal = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOpen = nullptr;

private:
    void loadNames();
    void lstName_Click(QListWidgetItem* item);
    void cmdOpen_Click();
    void lstName_DblClick(QListWidgetItem* item);
    void cmdDel_Click();
    void openEditor();

    QString m_selected; // the hidden txtID of the chosen list
    bool m_deleteMode = false;
};

} // namespace corvane
