/*
 * Supplies the small widgets and window steps that the broadcast dialogs share, and the single
 * DeliveryHooks object through which the manager reaches the delivery windows. The hooks object is
 * created on the first call of instance() and is the same for all callers.
 */
#include "broadcast/ui/BroadcastWindows.h"
#include "broadcast/ui/DeliveryHooks.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace corvane {

DeliveryHooks& DeliveryHooks::instance()
{
    static DeliveryHooks hooks;
    return hooks;
}

namespace BroadcastWindows {

QLabel* banner(const QString& text, QWidget* parent)
{
    auto* band = new QLabel(text, parent);
    band->setObjectName(QStringLiteral("lblBanner"));
    band->setWordWrap(true);
    band->setMargin(10);
    band->setAutoFillBackground(true);
    band->setStyleSheet(QStringLiteral("background-color: #05398f; color: white;"));
    return band;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent)
{
    auto* push = new QPushButton(caption, parent);
    push->setObjectName(name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in a text box would press
    // one.
    push->setAutoDefault(false);
    return push;
}

QLabel* label(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

void openModal(QDialog* dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    centreOnScreen(dialog);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void centreOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size must be settled first, because the centring below works from the frame's width and
    // height.
    window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace BroadcastWindows
} // namespace corvane
