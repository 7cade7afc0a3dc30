// Soft light without shader effects (the software renderer has none): the
// glow around a rounded box and a radial gradient filling a box. Both paint
// only when what they draw changes; a glow that pulses animates its item's
// opacity, which costs no repaint.
#pragma once

#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointF>

namespace olvani {

// The glow of a rounded box: the box lies `spread` pixels inside the item on
// every side; the light fades out quadratically over `spread` around it.
class SoftGlowPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double spread READ spread WRITE setSpread NOTIFY spreadChanged)
    // Corner radius of the box.
    Q_PROPERTY(double boxRadius READ boxRadius WRITE setBoxRadius NOTIFY boxRadiusChanged)
public:
    explicit SoftGlowPainter(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    double spread() const { return _spread; }
    void setSpread(double spread);
    double boxRadius() const { return _boxRadius; }
    void setBoxRadius(double radius);

    void paint(QPainter* painter) override;
    // The glow's alpha (of the colour's own) at `distance` pixels outside the box.
    static double alphaAt(double distance, double spread);

signals:
    void colorChanged();
    void spreadChanged();
    void boxRadiusChanged();

private:
    QColor _color = QColor(0xFF6C63FF);
    double _spread = 16;
    double _boxRadius = 0;
};

// A radial gradient over the whole item: centred at `centre` in alignment
// coordinates (−1 … 1 across each side, 0 in the middle), with a radius of
// `radiusFactor` times the shorter side, from `inner` to `outer`.
class RadialGradientPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QPointF centre READ centre WRITE setCentre NOTIFY centreChanged)
    Q_PROPERTY(double radiusFactor READ radiusFactor WRITE setRadiusFactor NOTIFY radiusChanged)
    Q_PROPERTY(QColor inner READ inner WRITE setInner NOTIFY colorsChanged)
    Q_PROPERTY(QColor outer READ outer WRITE setOuter NOTIFY colorsChanged)
    // Rounds the corners of the filled box.
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY radiusChanged)
public:
    explicit RadialGradientPainter(QQuickItem* parent = nullptr);

    QPointF centre() const { return _centre; }
    void setCentre(QPointF centre);
    double radiusFactor() const { return _radiusFactor; }
    void setRadiusFactor(double factor);
    QColor inner() const { return _inner; }
    void setInner(const QColor& color);
    QColor outer() const { return _outer; }
    void setOuter(const QColor& color);
    double cornerRadius() const { return _cornerRadius; }
    void setCornerRadius(double radius);

    void paint(QPainter* painter) override;
    // The gradient's centre in item coordinates for a box of `size`.
    static QPointF centreIn(QSizeF size, QPointF alignment);

signals:
    void centreChanged();
    void radiusChanged();
    void colorsChanged();

private:
    QPointF _centre;
    double _radiusFactor = 1;
    double _cornerRadius = 0;
    QColor _inner = Qt::white;
    QColor _outer = Qt::transparent;
};

}  // namespace olvani
