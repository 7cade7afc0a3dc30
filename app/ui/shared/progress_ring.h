// The ring of the progress indicator (Spinner.qml): three quarters of a circle
// with round ends, drawn once; the indicator turns the drawn ring in steps on
// the effects' clock, which costs no repaint of the ring itself.
#pragma once

#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

namespace olvani {

class ProgressRingPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The line's width; the ring fills the item less half of it.
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
public:
    explicit ProgressRingPainter(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    double lineWidth() const { return _lineWidth; }
    void setLineWidth(double width);

    void paint(QPainter* painter) override;

    // The share of the circle drawn.
    static constexpr double sweep = 0.75;

signals:
    void colorChanged();
    void lineWidthChanged();

private:
    QColor _color = Qt::white;
    double _lineWidth = 2.5;
};

}  // namespace olvani
