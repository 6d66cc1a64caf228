/*
 * Makes a label clickable: the constructor gives it the look, and a left release on it emits
 * clicked.
 */
#include "shell/ui/LinkLabel.h"

#include <QMouseEvent>

namespace corvane {

LinkLabel::LinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setStyleSheet(QStringLiteral("color: #0000FF; text-decoration: underline;"));
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing after dragging off the label is no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace corvane
