/*
 * Draws a list of samples as a line with a fading area beneath it. points() scales the samples to
 * the box, paintSpark() builds both shapes from those points, and paint() calls it with the item's
 * own values. Setters skip equal values, so only a real change repaints and signals.
 */
#include "ui/radio/spark_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace olvani {

SparkPainter::SparkPainter(QQuickItem* parent) : PaintedItem(parent) {
    setAntialiasing(true);
}

void SparkPainter::setSamples(const QList<qreal>& samples) {
    if (samples == _samples) return;
    _samples = samples;
    update();
    emit samplesChanged();
}

void SparkPainter::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
    emit colorChanged();
}

// Fewer than two samples give no line, and one would divide by zero below.
QList<QPointF> SparkPainter::points(const QList<qreal>& samples, QSizeF size) {
    QList<QPointF> out;
    const qsizetype n = samples.size();
    if (n < 2) return out;
    // The floor of 1 avoids dividing by zero: samples that are all 0 give a flat line at the
    // bottom.
    const double top = std::max(1.0, *std::max_element(samples.begin(), samples.end()));
    const double w = size.width(), h = size.height();
    out.reserve(n);
    // One unit stays free above and below for the thickness of the line. Samples 0, 5, 10 in a 100
    // × 42 box give (0, 41), (50, 21), (100, 1).
    for (qsizetype i = 0; i < n; ++i)
        out.append(QPointF(w / double(n - 1) * double(i), h - (samples[i] / top) * (h - 2) - 1));
    return out;
}

void SparkPainter::paintSpark(QPainter& painter, QSizeF size, const QList<qreal>& samples,
                              const QColor& color) {
    const QList<QPointF> pts = points(samples, size);
    if (pts.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath line(pts.first());
    for (qsizetype i = 1; i < pts.size(); ++i) line.lineTo(pts[i]);

    // A copy is closed along the bottom edge, so the stroke drawn later follows only the samples
    // and not the outline of the area.
    QPainterPath area = line;
    area.lineTo(size.width(), size.height());
    area.lineTo(0, size.height());
    area.closeSubpath();
    QLinearGradient fill(QPointF(0, 0), QPointF(0, size.height()));
    QColor top = color;
    top.setAlphaF(0.35f);
    // The same colour at alpha 0, so that the gradient changes only in opacity.
    QColor bottom = color;
    bottom.setAlpha(0);
    fill.setColorAt(0.0, top);
    fill.setColorAt(1.0, bottom);
    painter.fillPath(area, fill);

    QPen pen(color, 1.8);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}

void SparkPainter::paint(QPainter* painter) {
    paintSpark(*painter, size(), _samples, _color);
}

}  // namespace olvani
