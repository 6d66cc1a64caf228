#pragma once

#include <QApplication>
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>

class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace corvane {

class Error;

/// The building blocks every window of the program uses: controls with their objectName,
/// showing and closing windows, showing errors, and event handlers that show a service's
/// error instead of letting it escape the event loop.
namespace WindowToolbox {

/// Twips (1/1440 inch) as pixels at 15 twips per pixel.
constexpr int px(int twips)
{
    return twips / 15;
}

/// A push button with its objectName and caption. It never becomes a dialog's default button
/// on its own, so Enter in a text box does not press it.
QPushButton* button(const QString& name, const QString& caption, QWidget* parent);
/// A window's row of closing buttons: the buttons, in that order, at its right end.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);
/// A label; the objectName is set when one is given.
QLabel* label(const QString& text, QWidget* parent, const QString& name = QString());
/// A one-line text box with its objectName.
QLineEdit* lineEdit(const QString& name, QWidget* parent, bool readOnly = false);
/// The head of the broadcast dialogs ("lblBanner"): the window's title as a bold heading (it
/// follows the title) above text as a muted description, in the palette's colours.
QLabel* banner(const QString& text, QWidget* parent);
/// Makes a label a heading: bold and a little larger, in the palette's text colour.
void styleHeading(QLabel* label);
/// Makes a label a description: wrapped, in the palette's muted text colour.
void styleMuted(QLabel* label);
/// The colour of muted text (hints, descriptions) in widget's palette.
QColor mutedColour(const QWidget* widget);

/// Shows a window as a child of the running main window (centred there), or as a window of
/// its own when there is none (window tests), and brings it to the front. Closing it
/// deletes it.
void showWindow(QWidget* window);
/// Closes a window shown by showWindow (its MDI frame too).
void closeWindow(QWidget* window);
/// Shows a dialog application-modal without blocking the caller, centred on the screen; it is
/// deleted when closed. A resizable dialog opens at the size the user last left it. Its
/// controls get keyboard mnemonics (Mnemonics::assign).
void openModal(QDialog* dialog);
/// Centres a top-level window on its screen, wholly on it: a resizable window larger than the
/// screen is shrunk to it, a fixed one keeps its title bar on the screen. A window that did
/// not choose its size first takes the size its layout asks for.
void centreOnScreen(QWidget* window);

/// "Error " + number + ": " + description in a warning box, with the given title (none
/// when empty).
void showError(QWidget* parent, const Error& error, const QString& title = QString());

/// An event handler that runs run and shows an Error it throws with showError(owner, error,
/// title). Windows catch at the edge, in their handlers: this is that edge.
std::function<void()> guarded(QWidget* owner, std::function<void()> run,
                              const QString& title = QString());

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

} // namespace WindowToolbox
} // namespace corvane
