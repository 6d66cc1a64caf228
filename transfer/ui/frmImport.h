#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

class ListPicker;
class frmCreate;

/// "Import Data": picks the target list (or creates one in a create window of its own), the
/// format and the file, then runs the text import or opens the CSV import wizard.
class frmImport : public QWidget
{
    Q_OBJECT

public:
    explicit frmImport(QWidget* parent = nullptr);

    /// Fills lstList with every list in catalogue order and shows the first list's
    /// description (also used by the create window after it made a list from here).
    void LoadLists();

    /// The formats offered, in order.
    static QStringList formats();

    QListWidget* lstList = nullptr;
    QLabel* lblTotalEmail = nullptr;
    QPushButton* cmdNew = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QListWidget* lstFormat = nullptr;
    QPushButton* cmdLoad = nullptr;
    QLabel* lblFN = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

    /// The chosen file's name without its folder (the open dialog's file title).
    QString fileTitle() const;

private:
    void buildControls();
    void onListChosen();
    void onNewListClicked();
    void listCreated(const QString& name);
    void onChooseFileClicked();
    void onOkClicked();
    void importText();
    QString selectedList() const;

    ListPicker* m_picker = nullptr;
    QPointer<frmCreate> m_create; // the create window New List opened
};

} // namespace corvane
