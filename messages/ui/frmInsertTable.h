#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;

namespace corvane {

class RichTextControl;

/// " Insert Table": rows (1 to 100) and columns (1 to 12), both starting at 2; OK inserts the
/// table at the caret of tx. A size the control refuses inserts nothing, without a message.
class frmInsertTable : public QDialog
{
    Q_OBJECT

public:
    explicit frmInsertTable(RichTextControl* tx, QWidget* parent = nullptr);

    /// The number a combo text starts with, rounded; 0 when it starts with none.
    static int leadingNumber(const QString& text);

    RichTextControl* tx = nullptr;
    QComboBox* itcRows = nullptr;
    QComboBox* itcColumn = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void onOkClicked();
};

} // namespace corvane
