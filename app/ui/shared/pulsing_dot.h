// The pulsing live dot of the badges and the sheet's disc, on its shared
// 1.4 s clock while it is on screen.
#pragma once

#include "ui/shared/on_screen.h"
#include "ui/shared/painted_item.h"
#include "ui/shared/repeating_clock.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

namespace olvani {

// A small solid dot with a halo that grows and fades once every 1.4 s.
class PulsingDot : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double dotSize READ dotSize WRITE setDotSize NOTIFY dotSizeChanged)
    Q_PROPERTY(double v READ v NOTIFY vChanged)
public:
    explicit PulsingDot(QQuickItem* parent = nullptr);
    ~PulsingDot() override;

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    double dotSize() const { return _size; }
    void setDotSize(double size);
    double v() const { return _v; }
    // Tests freeze the phase; a frozen dot ignores the clock.
    Q_INVOKABLE void freezeAt(double v);
    // Attached to the clock: while the dot is on screen.
    bool running() const { return _running; }

    void paint(QPainter* painter) override;

    static double haloDiameter(double size, double v) { return size + 2.0 * size * v; }
    static double haloAlpha(double v) { return 0.4 * (1.0 - v); }

    static RepeatingClock* clock();  // 1.4 s, shared by all dots
    static constexpr int durationMs = 1400;

signals:
    void colorChanged();
    void dotSizeChanged();
    void vChanged();

private:
    void _setRunning(bool running);
    void _onTick(double v);

    OnScreen* _onScreen;
    QColor _color = QColor(0xFF00E676);
    double _size = 5;
    double _v = 0;
    bool _running = false;
    bool _frozen = false;
};

}  // namespace olvani
