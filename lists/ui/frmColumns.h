#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace corvane {

/// "Column Names": the names a list's data columns Data1 … Data10 go by in the list editor and
/// in the message editors' field list. OK keeps them (ColumnLabels) and closes.
class frmColumns : public QWidget
{
    Q_OBJECT

public:
    explicit frmColumns(const QString& list, QWidget* parent = nullptr);

    QList<QLineEdit*> txtLabel; // txtLabel1 … txtLabel10, for Data1 … Data10
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void onOkClicked();

    QString m_list;
};

} // namespace corvane
