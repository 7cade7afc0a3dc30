// The drifting glow backdrop behind the radio tab and the requests tab. It is
// driven by a low-rate clock (RepeatingClock) instead of the scene graph's
// per-frame animation driver, and takes part in it only while it is on screen
// (OnScreen).
#pragma once

#include "ui/shared/on_screen.h"
#include "ui/shared/painted_item.h"
#include "ui/shared/repeating_clock.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QPointF>
#include <QQuickItem>

#include <array>

namespace olvani {

// Paints the glow backdrop for the phase `t` (0..1).
class GlowPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged)
public:
    explicit GlowPainter(QQuickItem* parent = nullptr);

    double t() const { return _t; }
    void setT(double t);

    void paint(QPainter* painter) override;

    struct Blob {
        QPointF centre;
        double radius = 0;
        QColor color;
    };
    // The three discs in painting order for a canvas of `size` at phase `t`.
    static std::array<Blob, 3> blobs(QSizeF size, double t);
    static void paintGlow(QPainter& painter, QSizeF size, double t);

signals:
    void tChanged();

private:
    double _t = 0;
};

// Lays its children over the animated glow. The glow is painted into a small
// texture (1/`downscale` of the item's size) and scaled up; it is a soft
// gradient, so the scaled result is indistinguishable from a full-size one.
class AnimatedGlowBackground : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t NOTIFY tChanged)
    Q_PROPERTY(
        int frameInterval READ frameInterval WRITE setFrameInterval NOTIFY frameIntervalChanged)
    Q_PROPERTY(int downscale READ downscale WRITE setDownscale NOTIFY downscaleChanged)
    // While true the glow stands still (the shared clock is held): set while the content
    // over it moves, whose frames then need not repaint the whole window for the glow.
    Q_PROPERTY(bool held READ held WRITE setHeld NOTIFY heldChanged)
public:
    explicit AnimatedGlowBackground(QQuickItem* parent = nullptr);
    ~AnimatedGlowBackground() override;

    double t() const { return _painter->t(); }
    int frameInterval() const;
    void setFrameInterval(int ms);
    int downscale() const { return _downscale; }
    void setDownscale(int factor);
    bool held() const { return _held; }
    void setHeld(bool held);
    // Attached to the clock: while the backdrop is on screen.
    bool running() const { return _running; }

    static RepeatingClock* clock();  // 14 s, shared by all glow backgrounds
    static constexpr int durationMs = 14000;

signals:
    void tChanged();
    void frameIntervalChanged();
    void downscaleChanged();
    void heldChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void _layoutPainter();
    void _setRunning(bool running);

    GlowPainter* _painter;
    OnScreen* _onScreen;
    int _downscale = 6;
    bool _running = false;
    bool _held = false;
};

}  // namespace olvani
