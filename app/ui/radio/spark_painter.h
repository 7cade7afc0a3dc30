// The listener-trend chart: listener counts, oldest first, as a filled line.
// A small painter holding exactly what it draws.
#pragma once

#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QPointF>

class QPainter;

namespace olvani {

class SparkPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<qreal> samples READ samples WRITE setSamples NOTIFY samplesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit SparkPainter(QQuickItem* parent = nullptr);

    QList<qreal> samples() const { return _samples; }
    void setSamples(const QList<qreal>& samples);
    QColor color() const { return _color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;
    // The chart's points for a box of `size`; empty with fewer than two samples.
    static QList<QPointF> points(const QList<qreal>& samples, QSizeF size);
    static void paintSpark(QPainter& painter, QSizeF size, const QList<qreal>& samples,
                           const QColor& color);

signals:
    void samplesChanged();
    void colorChanged();

private:
    QList<qreal> _samples;
    QColor _color = QColor(0xFF6C63FF);
};

}  // namespace olvani
