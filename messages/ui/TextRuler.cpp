/*
 * Draws inch and eighth-inch marks whose starting point is worked out from the attached editor at
 * every paint, so no position is kept that could go stale. Scrolling the editor sideways merely
 * schedules a repaint. Until attach is called, paintEvent stops after the background and the base
 * line.
 */
#include "messages/ui/TextRuler.h"

#include "messages/ui/RichTextControl.h"

#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>

namespace corvane {

TextRuler::TextRuler(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TextRuler::attach(RichTextControl* editor)
{
    m_editor = editor;
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            qOverload<>(&QWidget::update));
}

QSize TextRuler::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

void TextRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(0, height() - 1, width(), height() - 1);
    if (!m_editor)
        return;
    // The text starts at the editor's frame plus the document margin, scrolled sideways.
    const double inch = logicalDpiX();
    // The two mapTo terms give the editor's left edge relative to the ruler's, so the widgets need
    // not line up. Lined up, with a frame of 1, a margin of 4 and a scroll of 30, the origin is
    // -25.
    const double origin = m_editor->frameWidth() + m_editor->document()->documentMargin() -
                          m_editor->horizontalScrollBar()->value() +
                          m_editor->mapTo(window(), QPoint(0, 0)).x() -
                          mapTo(window(), QPoint(0, 0)).x();
    const double eighth = inch / 8.0;
    for (int mark = 0; origin + mark * eighth < width(); ++mark) {
        const int x = int(origin + mark * eighth);
        // At a height of 24, inches get 12 pixels, half inches 8 and the other eighths 3.
        const int length = mark % 8 == 0 ? height() / 2 : (mark % 4 == 0 ? height() / 3 : 3);
        painter.drawLine(x, height() - 1 - length, x, height() - 1);
        if (mark % 8 == 0 && mark > 0)
            painter.drawText(x + 2, fontMetrics().ascent() + 1, QString::number(mark / 8));
    }
}

} // namespace corvane
