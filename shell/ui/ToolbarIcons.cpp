/*
 * Supplies toolbar icons from the desktop theme, with vector drawings as the fallback. icon asks
 * the theme by name and passes along the builtIn icon, whose PaintedIcon engine redraws the
 * picture for each size. Its paint maps a 24 x 24 grid onto the target rectangle, sets the
 * starting pen and picks the draw function of the kind. The draw functions therefore work in grid
 * units and may change pen and brush freely, as paint restores the painter at the end.
 */
#include "shell/ui/ToolbarIcons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace corvane::ToolbarIcons {
namespace {

// Mid-tone colours that stand out on light and on dark toolbars alike.
const QColor Blue(0x2f, 0x74, 0xd0);
const QColor Amber(0xe8, 0xa3, 0x3d);
const QColor Paper(0xf4, 0xf6, 0xfa);
const QColor Outline(0x3c, 0x4a, 0x5c);

// The body keeps the pen paint has set; the thinner-spaced lines on it need a pen of their own
// with round ends.
void drawFolder(QPainter& p)
{
    QPainterPath folder;
    folder.moveTo(2, 6);
    folder.lineTo(9, 6);
    folder.lineTo(11, 8);
    folder.lineTo(22, 8);
    folder.lineTo(22, 20);
    folder.lineTo(2, 20);
    folder.closeSubpath();
    p.setBrush(Amber);
    p.drawPath(folder);
    p.setPen(QPen(Outline, 1.6, Qt::SolidLine, Qt::RoundCap));
    for (const qreal y : {12.0, 15.0, 18.0 - 0.5})
        p.drawLine(QPointF(6, y), QPointF(18, y));
}

void drawImport(QPainter& p)
{
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Outline, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{3, 14}, {3, 21}, {21, 21}, {21, 14}}));
    p.setPen(QPen(Blue, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(12, 2), QPointF(12, 15));
    p.drawPolyline(QPolygonF({{7, 10}, {12, 15}, {17, 10}}));
}

void drawEnvelope(QPainter& p)
{
    p.setBrush(Paper);
    p.drawRoundedRect(QRectF(2, 5, 20, 14), 1.5, 1.5);
    // The flap uses the same outline pen as the body, so it must be drawn before the pen turns
    // blue.
    p.drawPolyline(QPolygonF({{2.5, 6}, {12, 13}, {21.5, 6}}));
    p.setPen(QPen(Blue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({{9, 15}, {7, 17}, {9, 19}}));
    p.drawPolyline(QPolygonF({{15, 15}, {17, 17}, {15, 19}}));
}

void drawBroadcast(QPainter& p)
{
    p.setPen(QPen(Outline, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 11), QPointF(8, 22));
    p.drawLine(QPointF(12, 11), QPointF(16, 22));
    p.setBrush(Blue);
    p.drawEllipse(QPointF(12, 10), 2.5, 2.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Blue, 1.8, Qt::SolidLine, Qt::RoundCap));
    for (const qreal r : {6.0, 10.0}) {
        // The square around a circle of radius r centred on the mast's head at (12, 10): r = 6
        // gives a box from (6, 4) to (18, 16).
        const QRectF box(12 - r, 10 - r, 2 * r, 2 * r);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: this arc
        // starts at -40 degrees and spans 80, so it ends at +40.
        p.drawArc(box, -40 * 16, 80 * 16); // waves to the right of the mast
        p.drawArc(box, 140 * 16, 80 * 16); // and to the left
    }
}

void drawMagnifier(QPainter& p)
{
    p.setBrush(Paper);
    p.setPen(QPen(Outline, 2.2));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(QPen(Blue, 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
}

// Draws the picture as vectors on a 24 x 24 grid, scaled to the size asked for.
class PaintedIcon : public QIconEngine
{
public:
    explicit PaintedIcon(Kind kind)
        : m_kind(kind)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // The painter can belong to a caller, so its state is put back by the restore below.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Moving before scaling keeps the rectangle's offset in the painter's own units; the other
        // way round it would be scaled too.
        painter->translate(rect.topLeft());
        // In a 48 x 48 rectangle both factors are 2, so grid point (12, 10) lands 24 right and 20
        // down from the corner. A rectangle that is not square stretches the picture.
        painter->scale(rect.width() / 24.0, rect.height() / 24.0);
        painter->setPen(QPen(Outline, 1.4));
        if (mode == QIcon::Disabled)
            painter->setOpacity(0.4);
        switch (m_kind) {
        case Kind::OpenList:
            drawFolder(*painter);
            break;
        case Kind::Import:
            drawImport(*painter);
            break;
        case Kind::HtmlMessage:
            drawEnvelope(*painter);
            break;
        case Kind::BroadcastManager:
            drawBroadcast(*painter);
            break;
        case Kind::GlobalSearch:
            drawMagnifier(*painter);
            break;
        }
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // size is in device pixels already: the picture is drawn at that size, never scaled.
        QPixmap picture(size);
        // A new pixmap has undefined contents, so it is cleared before anything is drawn.
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and returned.
            QPainter painter(&picture);
            paint(&painter, QRect(QPoint(0, 0), picture.size()), mode, state);
        }
        // Set after painting, so that the drawing above works in device pixels: 48 pixels at scale
        // 2 then show as 24 logical ones.
        picture.setDevicePixelRatio(scale);
        return picture;
    }

    QIconEngine* clone() const override { return new PaintedIcon(m_kind); }

private:
    Kind m_kind;
};

const char* themeName(Kind kind)
{
    switch (kind) {
    case Kind::OpenList:
        return "document-open";
    case Kind::Import:
        return "document-import";
    case Kind::HtmlMessage:
        return "mail-message-new";
    case Kind::BroadcastManager:
        return "mail-send";
    case Kind::GlobalSearch:
        return "edit-find";
    }
    return "";
}

} // namespace

QIcon builtIn(Kind kind)
{
    // QIcon takes ownership of the engine.
    return QIcon(new PaintedIcon(kind));
}

QIcon icon(Kind kind)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName(kind)), builtIn(kind));
}

} // namespace corvane::ToolbarIcons
