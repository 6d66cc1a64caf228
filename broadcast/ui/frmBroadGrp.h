#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace corvane {

/// Creates broadcast groups; "Next >>" goes on into the delivery account wizard.
class frmBroadGrp : public QDialog
{
    Q_OBJECT
public:
    explicit frmBroadGrp(QWidget* parent = nullptr);

    QLineEdit* txtbroadName = nullptr;
    QPlainTextEdit* txtDesc = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNext = nullptr;

signals:
    /// "OK" created the group; the opener shows it.
    void groupCreated(const QString& name);

private:
    bool CreateGroup();
    void ok();
    void next();
};

} // namespace corvane
