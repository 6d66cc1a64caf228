#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace corvane {

class ListPicker;

/// "Export a list": writes the members of the chosen list to a text or CSV file.
class frmExport : public QWidget
{
    Q_OBJECT

public:
    explicit frmExport(QWidget* parent = nullptr);

    QListWidget* lstName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QRadioButton* optText = nullptr;
    QRadioButton* optCSV = nullptr;
    QPushButton* cmdLoad = nullptr;
    QLabel* lblFN = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOpen = nullptr;

private:
    void buildControls();
    void loadLists();
    /// OK is enabled exactly when a list is selected and a file is chosen.
    void applyOkRule();
    void onListChosen();
    void onFormatClicked();
    void onChooseFileClicked();
    void onOkClicked();
    QString selectedList() const;

    ListPicker* m_picker = nullptr;
};

} // namespace corvane
