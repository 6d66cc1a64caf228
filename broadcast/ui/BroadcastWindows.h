#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>

class QDialog;
class QLabel;
class QPushButton;

namespace corvane {

/// Building blocks the broadcast windows share.
namespace BroadcastWindows {

/// The dark band with a banner text that heads the broadcast dialogs.
QLabel* banner(const QString& text, QWidget* parent);
/// A push button with its objectName and caption.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent);
/// A plain label.
QLabel* label(const QString& text, QWidget* parent);
/// Shows a dialog application-modal without blocking the caller; it is deleted when closed.
void openModal(QDialog* dialog);
/// Centres a top-level window on its screen.
void centreOnScreen(QWidget* window);

/// The open (visible) top-level window of type T, or nullptr.
template <class T> T* openWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (T* window = qobject_cast<T*>(widget); window && window->isVisible())
            return window;
    }
    return nullptr;
}

/// Closes the open window of type T, if any.
template <class T> void closeOpen()
{
    if (T* window = openWindow<T>())
        window->close();
}

} // namespace BroadcastWindows
} // namespace corvane
