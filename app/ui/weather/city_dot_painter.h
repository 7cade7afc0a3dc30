// A city's dot on a weather map: a disc in the city's colour with a white rim, over a
// soft glow in the same colour that is stronger when the city is selected. The item is
// square and centred on the city; the disc's radius is `radius`, the glow fills the item,
// whose implicit size is the glow's diameter.
#pragma once

#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

namespace olvani {

class CityDotPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
public:
    explicit CityDotPainter(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    double radius() const { return _radius; }
    void setRadius(double radius);
    bool selected() const { return _selected; }
    void setSelected(bool selected);

    // The glow's opacity at the centre.
    static double glowAlpha(bool selected) { return selected ? 0.6 : 0.35; }
    // How far the glow reaches, as a multiple of the disc's radius (the item's half side).
    static double glowReach(bool selected) { return selected ? 2.8 : 2.2; }

    void paint(QPainter* painter) override;

signals:
    void colorChanged();
    void radiusChanged();
    void selectedChanged();

private:
    // The item's natural side: the glow's diameter.
    void _updateImplicitSize();

    QColor _color = Qt::gray;
    double _radius = 5;
    bool _selected = false;
};

}  // namespace olvani
