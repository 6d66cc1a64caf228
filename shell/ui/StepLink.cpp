#include "shell/ui/StepLink.h"

#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace corvane {

StepLink::StepLink(const QString& title, const QString& description, QWidget* parent)
    : QCommandLinkButton(title, description, parent)
{
    // Outside a dialog a push button takes Enter only as an auto-default one.
    setAutoDefault(true);
}

void StepLink::paintEvent(QPaintEvent* event)
{
    QCommandLinkButton::paintEvent(event);
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = rect().adjusted(2, 2, -2, -2);
    frame.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
}

} // namespace corvane
