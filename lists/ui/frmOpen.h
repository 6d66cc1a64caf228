#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ListPicker;

/// The open/delete window: lists every list with its description and member count; in open
/// mode OK (or a double click) hands the chosen list to the opener (listChosen), which shows
/// the list editor on it, and closes; in delete mode Delete removes the chosen list with
/// everything that belongs to it. Lists and members changed elsewhere show at once.
class frmOpen : public QWidget
{
    Q_OBJECT

public:
    /// What the window is for.
    enum class Mode {
        Open,   ///< OK chooses a list to open
        Delete, ///< title "Delete a list", the Delete button where OK stands
    };

    explicit frmOpen(Mode mode = Mode::Open, QWidget* parent = nullptr);

    bool deleteMode() const { return m_deleteMode; }

    QLabel* lblTitle = nullptr;
    QListWidget* lstName = nullptr;
    QLabel* lblTotal = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdDel = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOpen = nullptr;

signals:
    /// OK or a double click chose a list to open.
    void listChosen(const QString& list);

private:
    void setDeleteMode();
    void loadNames();
    void reloadNames();
    void showChosen();
    void onListClicked(QListWidgetItem* item);
    void onOkClicked();
    void onListDoubleClicked(QListWidgetItem* item);
    void onDeleteClicked();
    void openEditor();

    ListPicker* m_picker = nullptr;
    QString m_selected; // the hidden txtID of the chosen list
    bool m_deleteMode = false;
};

} // namespace corvane
