#include "shell/ui/MessageBoxes.h"

#include <QMessageBox>

namespace corvane::MessageBoxes {
namespace {

QMessageBox::StandardButton toStandard(Dialogs::Answer answer)
{
    switch (answer) {
    case Dialogs::Answer::Cancel:
        return QMessageBox::Cancel;
    case Dialogs::Answer::Yes:
        return QMessageBox::Yes;
    case Dialogs::Answer::No:
        return QMessageBox::No;
    case Dialogs::Answer::Retry:
        return QMessageBox::Retry;
    default:
        return QMessageBox::Ok;
    }
}

} // namespace

std::unique_ptr<QMessageBox> build(QWidget* parent, const QString& text, const QString& title,
                                   Dialogs::Icon icon, Dialogs::Buttons buttons,
                                   Dialogs::Answer defaultAnswer)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(title.isEmpty() ? QStringLiteral("Corvane") : title);
    box->setText(text);
    switch (icon) {
    case Dialogs::Icon::Information:
        box->setIcon(QMessageBox::Information);
        break;
    case Dialogs::Icon::Warning:
        box->setIcon(QMessageBox::Warning);
        break;
    case Dialogs::Icon::Critical:
        box->setIcon(QMessageBox::Critical);
        break;
    case Dialogs::Icon::Question:
        box->setIcon(QMessageBox::Question);
        break;
    case Dialogs::Icon::None:
        break;
    }
    switch (buttons) {
    case Dialogs::Buttons::Ok:
        box->setStandardButtons(QMessageBox::Ok);
        break;
    case Dialogs::Buttons::OkCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Dialogs::Buttons::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Dialogs::Buttons::YesNoCancel:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Dialogs::Buttons::RetryCancel:
        box->setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
    }
    box->setDefaultButton(toStandard(defaultAnswer));
    return box;
}

Dialogs::Answer answerOf(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Cancel:
        return Dialogs::Answer::Cancel;
    case QMessageBox::Yes:
        return Dialogs::Answer::Yes;
    case QMessageBox::No:
        return Dialogs::Answer::No;
    case QMessageBox::Retry:
        return Dialogs::Answer::Retry;
    default:
        return Dialogs::Answer::Ok;
    }
}

} // namespace corvane::MessageBoxes
