#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace corvane {

/// The suppression list: the addresses no broadcast sends to, with why and since when. The
/// user adds an address with a reason, removes the selected ones, imports the addresses of a
/// text file and exports the list. The grid follows every change to the list, wherever it
/// was made (a send that suppressed a refused address, processed returns).
class frmSuppress : public QWidget
{
    Q_OBJECT

public:
    explicit frmSuppress(QWidget* parent = nullptr);

    QTableView* grdSuppress = nullptr;
    QLineEdit* txtAddress = nullptr;
    QComboBox* cboReason = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdRemove = nullptr;
    QPushButton* cmdImport = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblCount = nullptr;

private:
    QWidget* buildAddRow();
    QWidget* buildButtonRow();
    void reload();
    void onAddClicked();
    void onRemoveClicked();
    void onImportClicked();
    void onExportClicked();
    QStringList selectedAddresses() const;

    QStandardItemModel* m_model = nullptr;
};

} // namespace corvane
