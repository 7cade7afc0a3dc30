/*
 * Strokes an arc with a round-capped pen; its setters ask for a repaint only when the value
 * differs.
 */
#include "ui/shared/progress_ring.h"

#include "ui/shared/repaint.h"

#include <QPainter>
#include <QPen>

namespace olvani {

ProgressRingPainter::ProgressRingPainter(QQuickItem* parent) : PaintedItem(parent) {}

void ProgressRingPainter::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
    emit colorChanged();
}

void ProgressRingPainter::setLineWidth(double width) {
    if (takeValue(*this, _lineWidth, width)) emit lineWidthChanged();
}

void ProgressRingPainter::paint(QPainter* painter) {
    const double inset = _lineWidth / 2;
    // The pen is centred on the path, so half a line on each side keeps the stroke inside: a 20 px
    // item with a 2.5 px line gets a 17.5 px ring.
    const QRectF ring = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    if (ring.width() <= 0 || ring.height() <= 0) return;
    QPen pen(_color, _lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    // From the top, clockwise (Qt's angles run counter-clockwise, in 1/16 degree).
    painter->drawArc(ring, 90 * 16, int(-sweep * 360 * 16));
}

}  // namespace olvani
