#include "ui/weather/city_dot_painter.h"

#include "ui/shared/repaint.h"

#include <QPainter>
#include <QRadialGradient>

namespace olvani {

CityDotPainter::CityDotPainter(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
    _updateImplicitSize();
}

void CityDotPainter::_updateImplicitSize() {
    const double side = 2 * _radius * glowReach(_selected);
    setImplicitSize(side, side);
}

void CityDotPainter::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
    emit colorChanged();
}

void CityDotPainter::setRadius(double radius) {
    if (!takeValue(*this, _radius, radius)) return;
    _updateImplicitSize();
    emit radiusChanged();
}

void CityDotPainter::setSelected(bool selected) {
    if (selected == _selected) return;
    _selected = selected;
    _updateImplicitSize();
    update();
    emit selectedChanged();
}

void CityDotPainter::paint(QPainter* painter) {
    const QPointF centre(width() / 2, height() / 2);
    const double reach = std::min(width(), height()) / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    QRadialGradient glow(centre, reach);
    glow.setColorAt(0, withAlpha(_color.rgba(), glowAlpha(_selected)));
    glow.setColorAt(1, withAlpha(_color.rgba(), 0));
    painter->setBrush(glow);
    painter->drawEllipse(centre, reach, reach);

    const double rim = _selected ? 2 : 1.5;
    painter->setBrush(Qt::white);
    painter->drawEllipse(centre, _radius, _radius);
    painter->setBrush(_color);
    painter->drawEllipse(centre, _radius - rim, _radius - rim);
}

}  // namespace olvani
