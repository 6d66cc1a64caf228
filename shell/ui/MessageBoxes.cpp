#include "shell/ui/MessageBoxes.h"

#include "shell/ui/Icons.h"

#include <QMessageBox>
#include <QPixmap>
#include <QStyle>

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

// The picture of each kind of box, by its freedesktop name.
QString iconName(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information:
        return QStringLiteral("dialog-information");
    case Dialogs::Icon::Warning:
        return QStringLiteral("dialog-warning");
    case Dialogs::Icon::Critical:
        return QStringLiteral("dialog-error");
    case Dialogs::Icon::Question:
        return QStringLiteral("dialog-question");
    case Dialogs::Icon::None:
        break;
    }
    return QString();
}

} // namespace

QPixmap iconPixmap(Dialogs::Icon icon, const QWidget* box)
{
    const QIcon picture = Icons::named(iconName(icon));
    if (picture.isNull())
        return QPixmap();
    const int side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    // Drawn for the screen's scale, so that it is sharp at 200 % too.
    return picture.pixmap(QSize(side, side), box->devicePixelRatioF());
}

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
    // The desktop's icon theme draws the picture: Qt's own are small bitmaps, blurred when
    // scaled.
    if (const QPixmap themed = iconPixmap(icon, box.get()); !themed.isNull())
        box->setIconPixmap(themed);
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
