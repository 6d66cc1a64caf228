#pragma once

#include <QWidget>

class QPushButton;
class QTextEdit;

namespace corvane {

/// The licence window: the licence text (license.rtf in the application folder) shown with
/// its formatting, wrapped to the window's width, and a Close button. A missing file leaves
/// the text empty.
class frmLicense : public QWidget
{
    Q_OBJECT

public:
    explicit frmLicense(QWidget* parent = nullptr);

    QTextEdit* tcrtf = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace corvane
