#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace corvane {

class Error;

/// Building blocks the list windows share.
namespace ListWindows {

/// Twips (1/1440 inch) as pixels at 15 twips per pixel.
constexpr int px(int twips)
{
    return twips / 15;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent);
QLabel* label(const QString& text, QWidget* parent, const QString& name = QString());
QLineEdit* lineEdit(const QString& name, QWidget* parent, bool readOnly = false);
/// Shows a window as a child of the running main window (or as a window of its own when
/// there is none, as in tests) and brings it to the front.
void showWindow(QWidget* window);
/// Shows a database or program error as "Error N: description" in a warning box.
void showError(QWidget* parent, const Error& error);

} // namespace ListWindows
} // namespace corvane
