#pragma once

#include "shell/ui/Dialogs.h"

#include <memory>

class QMessageBox;
class QPixmap;

namespace corvane {

/// The program's message box, as Dialogs shows it: the title ("Corvane" when none is given),
/// the text, the picture of its kind, the buttons and the default one. Built apart from showing
/// it, so that it can be looked at without waiting for an answer.
namespace MessageBoxes {

std::unique_ptr<QMessageBox> build(QWidget* parent, const QString& text, const QString& title,
                                   Dialogs::Icon icon, Dialogs::Buttons buttons,
                                   Dialogs::Answer defaultAnswer);

/// The picture of a box of that kind from the icon theme (with the program's built-in copy as
/// fallback), at the style's message-box size and the scale box is drawn at; null for None.
QPixmap iconPixmap(Dialogs::Icon icon, const QWidget* box);

/// The answer a button of such a box stands for (the value QMessageBox::exec returns).
Dialogs::Answer answerOf(int standardButton);

} // namespace MessageBoxes
} // namespace corvane
