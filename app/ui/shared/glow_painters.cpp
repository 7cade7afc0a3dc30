/*
 * Draws soft light with plain QPainter calls: a rounded box surrounded by outlines of falling
 * alpha, and a box filled with a radial gradient. The setters compare before they store, so
 * assigning an equal value neither repaints nor signals. Painting reads just the stored values and
 * the item's current size, and draws nothing when these leave no box or no radius.
 */
#include "ui/shared/glow_painters.h"

#include "ui/shared/repaint.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace olvani {

// ---------------------------------------------------------------- SoftGlowPainter

SoftGlowPainter::SoftGlowPainter(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
}

void SoftGlowPainter::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
    emit colorChanged();
}

void SoftGlowPainter::setSpread(double spread) {
    // A negative spread becomes 0, which leaves the plain box without rings.
    if (takeValue(*this, _spread, std::max(0.0, spread))) emit spreadChanged();
}

void SoftGlowPainter::setBoxRadius(double radius) {
    if (takeValue(*this, _boxRadius, std::max(0.0, radius))) emit boxRadiusChanged();
}

// With a spread of 16, distance 4 gives 0.75 squared = 0.5625 and distance 8 gives 0.25. A spread
// of 0 is answered first, so it never becomes a divisor.
double SoftGlowPainter::alphaAt(double distance, double spread) {
    if (spread <= 0 || distance >= spread) return 0;
    if (distance <= 0) return 1;
    const double f = 1 - distance / spread;
    return f * f;
}

void SoftGlowPainter::paint(QPainter* painter) {
    const QRectF box =
        QRectF(0, 0, width(), height()).adjusted(_spread, _spread, -_spread, -_spread);
    // The glow takes its room from inside the item: with a spread of 16, an item 32 pixels wide or
    // less paints nothing.
    if (box.width() <= 0 || box.height() <= 0) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    // One ring per pixel of distance, each at the alpha of its distance; the
    // rings overlap by half a pixel so no seam shows between them.
    const int rings = int(std::ceil(_spread));
    // From the outermost ring inwards. At spread 16, d = 1 lies 0.5 pixels outside the box with
    // alpha factor 0.94.
    for (int d = rings; d >= 1; --d) {
        QColor c = _color;
        c.setAlphaF(float(_color.alphaF() * alphaAt(d - 0.5, _spread)));
        // Far rings can round to nothing: d = 16 at spread 16 has a factor of about 0.001, below
        // one step of 255.
        if (c.alpha() == 0) continue;
        painter->setPen(QPen(c, 1.5));
        const QRectF ring = box.adjusted(-d + 0.5, -d + 0.5, d - 0.5, d - 0.5);
        // The corner radius grows with the distance, so the rings stay parallel to the box's
        // corners; a square box keeps square rings.
        const double r = _boxRadius > 0 ? _boxRadius + d - 0.5 : 0;
        painter->drawRoundedRect(ring, r, r);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(_color);
    // Filled last, so the box covers the part of the innermost ring's stroke that reaches inside
    // it.
    painter->drawRoundedRect(box, _boxRadius, _boxRadius);
}

// ---------------------------------------------------------------- RadialGradientPainter

RadialGradientPainter::RadialGradientPainter(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
}

void RadialGradientPainter::setCentre(QPointF centre) {
    if (!differs(centre.x(), _centre.x()) && !differs(centre.y(), _centre.y())) return;
    _centre = centre;
    update();
    emit centreChanged();
}

void RadialGradientPainter::setRadiusFactor(double factor) {
    if (takeValue(*this, _radiusFactor, factor)) emit radiusChanged();
}

void RadialGradientPainter::setCornerRadius(double radius) {
    if (takeValue(*this, _cornerRadius, radius)) emit radiusChanged();
}

void RadialGradientPainter::setInner(const QColor& color) {
    if (color == _inner) return;
    _inner = color;
    update();
    emit colorsChanged();
}

void RadialGradientPainter::setOuter(const QColor& color) {
    if (color == _outer) return;
    _outer = color;
    update();
    emit colorsChanged();
}

// In a 200 x 100 box, alignment (0.5, -1) gives the point (150, 0). Values beyond 1 either way put
// the centre outside the box.
QPointF RadialGradientPainter::centreIn(QSizeF size, QPointF alignment) {
    return {size.width() / 2 * (1 + alignment.x()), size.height() / 2 * (1 + alignment.y())};
}

void RadialGradientPainter::paint(QPainter* painter) {
    const QSizeF s = size();
    const double radius = _radiusFactor * std::min(s.width(), s.height());
    // The finite test also catches NaN, which passes the comparison with 0.
    if (radius <= 0 || !std::isfinite(radius)) return;
    QRadialGradient gradient(centreIn(s, _centre), radius);
    gradient.setColorAt(0, _inner);
    // Past the radius the gradient goes on in the outer colour, so the box is filled up to its
    // corners.
    gradient.setColorAt(1, _outer);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawRoundedRect(QRectF(QPointF(0, 0), s), _cornerRadius, _cornerRadius);
}

}  // namespace olvani
