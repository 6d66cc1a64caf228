#pragma once

#include <QColor>
#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTextTable;

namespace corvane {

/// " Table Properties" of the table at the HTML editor's caret: width (percent of the page,
/// 0 for as wide as the content), border, cell padding and spacing (pixels), alignment and
/// background colour. OK applies them as one undo step; Cancel changes nothing.
class frmTableProperties : public QDialog
{
    Q_OBJECT

public:
    frmTableProperties(QTextTable* table, QWidget* parent = nullptr);

    QSpinBox* txtWidth = nullptr;
    QSpinBox* txtBorder = nullptr;
    QSpinBox* txtPadding = nullptr;
    QSpinBox* txtSpacing = nullptr;
    QComboBox* itcAlign = nullptr;
    QPushButton* cmdBackground = nullptr;
    QPushButton* cmdNoBackground = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    /// The background OK applies (invalid for none).
    QColor background() const { return m_background; }

private:
    void showBackground();
    void onOkClicked();

    QTextTable* m_table;
    QColor m_background;
};

} // namespace corvane
