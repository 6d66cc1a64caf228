#pragma once

#include "shell/ui/listMgr_UI.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// The merge window: two lists chosen side by side with their counts and the number of
/// distinct addresses, and a new list built from them holding each address once. Lists and
/// members changed elsewhere show at once.
class frmMerge : public QWidget
{
    Q_OBJECT

public:
    explicit frmMerge(QWidget* parent = nullptr);

    QListWidget* lstName1 = nullptr;
    QListWidget* lstName2 = nullptr;
    QLineEdit* txtTotal1 = nullptr;
    QLineEdit* txtTotal2 = nullptr;
    QLineEdit* txtNett = nullptr;
    QLineEdit* txtDuplicate = nullptr;
    QLabel* lblDuplicates = nullptr; // what OK does when one list is on both sides
    QLineEdit* txtName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void onFirstListClicked();
    void onSecondListClicked();
    void onOkClicked();
    // True when both sides name one list: its duplicates are wanted.
    bool matching() const;
    void countBoth();
    void reloadNames();
    void recount();

    QString m_first;
    QString m_second;
    listMgr_UI m_ui;
};

} // namespace corvane
