/*
 * Paints a dark vertical gradient with three soft discs whose places follow from one phase, and
 * feeds that phase from a single clock shared by every backdrop. A tick passes the phase to a
 * small painter child, which repaints itself and is scaled up to the item's size. Coming on screen
 * attaches the item to the clock and going off detaches it; holding is tracked separately. The
 * flags _running and _held pair each attach with one detach and each hold with one release, and
 * the destructor settles what is still open.
 */
#include "ui/shared/glow_background.h"

#include "ui/shared/repaint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace olvani {

namespace {
// Glow drift: the discs move at most ~0.22 W per second and fade over a radius
// of 0.45-0.7 W at 14 % opacity, so one step a second changes a pixel by at most
// ~7 % of the disc's colour, seen as the same slow drift. Every glow frame
// repaints the whole window (the software renderer repaints what lies over it,
// ~20 ms of CPU with the station grid), so its rate dominates the idle cost
// without a GPU: 2 steps a second cost ~2 % of a core more than 1.
constexpr int kGlowTickMs = 1000;
}  // namespace

// ---------------------------------------------------------------- GlowPainter

GlowPainter::GlowPainter(QQuickItem* parent) : PaintedItem(parent) {
    // The base gradient fills the whole canvas in paintGlow, so no pixel depends on what was there
    // before.
    setOpaquePainting(true);
    setAntialiasing(false);
}

void GlowPainter::setT(double t) {
    if (!differs(_t, t)) return;
    _t = t;
    update();
    emit tChanged();
}

std::array<GlowPainter::Blob, 3> GlowPainter::blobs(QSizeF size, double t) {
    struct Spec {
        double phase;
        QRgb color;
        double radiusFactor;
        double speed;
    };
    // The phases lie 2.1 radians apart, about a third of a turn, which spreads the discs out at
    // the start.
    static constexpr std::array<Spec, 3> specs = {{
        {0.0, 0xFF6C63FF, 0.7, 1.0},
        {2.1, 0xFFFF6584, 0.55, 0.7},
        {4.2, 0xFF22D3EE, 0.45, 1.3},
    }};
    const double w = size.width(), h = size.height();
    std::array<Blob, 3> out;
    for (size_t i = 0; i < specs.size(); ++i) {
        const Spec& s = specs[i];
        const double a = t * 2.0 * std::numbers::pi * s.speed + s.phase;
        // The centre stays within 0.12-0.88 of the width and 0.07-0.63 of the height. For the
        // first disc, t = 0 gives a = 0 and the centre (0.5 w, 0.63 h); t = 0.25 gives a = pi/2
        // and about (0.88 w, 0.48 h).
        out[i].centre =
            QPointF(w * (0.5 + 0.38 * std::sin(a)), h * (0.35 + 0.28 * std::cos(0.7 * a)));
        out[i].radius = w * s.radiusFactor;
        out[i].color = QColor::fromRgba(s.color);
    }
    return out;
}

void GlowPainter::paintGlow(QPainter& painter, QSizeF size, double t) {
    const QRectF rect(QPointF(0, 0), size);
    QLinearGradient base(QPointF(size.width() / 2, 0), QPointF(size.width() / 2, size.height()));
    base.setColorAt(0.0, QColor(0xFF1A1A3E));
    base.setColorAt(0.5, QColor(0xFF0F0F23));
    base.setColorAt(1.0, QColor(0xFF0A0A1A));
    painter.fillRect(rect, base);

    painter.setPen(Qt::NoPen);
    for (const Blob& blob : blobs(size, t)) {
        // The radius follows the width alone, so a canvas without width has no discs to draw.
        if (blob.radius <= 0) continue;
        QColor inner = blob.color;
        inner.setAlphaF(0.14f);
        QColor outer = blob.color;
        // The alpha reaches zero exactly at the ellipse's edge, so the disc ends without a rim.
        outer.setAlpha(0);
        QRadialGradient gradient(blob.centre, blob.radius);
        gradient.setColorAt(0.0, inner);
        gradient.setColorAt(1.0, outer);
        painter.setBrush(gradient);
        painter.drawEllipse(blob.centre, blob.radius, blob.radius);
    }
}

void GlowPainter::paint(QPainter* painter) {
    paintGlow(*painter, size(), _t);
}

// ---------------------------------------------------------------- AnimatedGlowBackground

RepeatingClock* AnimatedGlowBackground::clock() {
    // Created on first use and kept for the life of the process, so no backdrop owns it or may
    // delete it.
    static RepeatingClock* shared = new RepeatingClock(durationMs, kGlowTickMs);
    return shared;
}

AnimatedGlowBackground::AnimatedGlowBackground(QQuickItem* parent)
    : QQuickItem(parent), _painter(new GlowPainter(this)), _onScreen(new OnScreen(this, this)) {
    // Keeps the glow below the children laid over it, which have z 0 by default.
    _painter->setZ(-1);
    // Scaling from the top left keeps the painter's corner on the item's own.
    _painter->setTransformOrigin(QQuickItem::TopLeft);
    _painter->setSmooth(true);
    _painter->setT(clock()->value());
    // The painter's size is rounded up before scaling and can stick out past the right and bottom
    // edges.
    setClip(true);
    connect(clock(), &RepeatingClock::tick, this, [this](double t) {
        // The clock may be ticking for another backdrop, so one that is off screen ignores the
        // tick.
        if (!_running) return;
        _painter->setT(t);
        emit tChanged();
    });
    connect(_onScreen, &OnScreen::shownChanged, this, [this] { _setRunning(_onScreen->shown()); });
}

AnimatedGlowBackground::~AnimatedGlowBackground() {
    // The base destructor can still make _onScreen signal; the lambda would then touch members
    // already destroyed.
    disconnect(_onScreen, nullptr, this, nullptr);
    _setRunning(false);
    setHeld(false);
}

void AnimatedGlowBackground::setHeld(bool held) {
    // Equal values return here, so a backdrop has at most one hold outstanding.
    if (held == _held) return;
    _held = held;
    if (held) {
        clock()->hold();
    } else {
        clock()->release();
    }
    emit heldChanged();
}

int AnimatedGlowBackground::frameInterval() const {
    return clock()->tickMs();
}

void AnimatedGlowBackground::setFrameInterval(int ms) {
    // The interval belongs to the shared clock: setting it here changes the pace of every
    // backdrop. Zero and negative values are ignored.
    if (ms <= 0 || ms == clock()->tickMs()) return;
    clock()->setTickMs(ms);
    emit frameIntervalChanged();
}

void AnimatedGlowBackground::setDownscale(int factor) {
    factor = std::max(1, factor);
    if (factor == _downscale) return;
    _downscale = factor;
    _layoutPainter();
    emit downscaleChanged();
}

void AnimatedGlowBackground::_layoutPainter() {
    // Rounding up leaves no uncovered strip: at downscale 6, a 400 x 805 item gets a 67 x 135
    // painter, which scales to 402 x 810.
    const double w = std::ceil(width() / _downscale);
    const double h = std::ceil(height() / _downscale);
    _painter->setSize(QSizeF(w, h));
    _painter->setScale(_downscale);
}

void AnimatedGlowBackground::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) _layoutPainter();
}

void AnimatedGlowBackground::_setRunning(bool running) {
    if (running == _running) return;
    _running = running;
    if (running) {
        clock()->attach();
        // The stored phase dates from when the item last ran; taking the clock's value now avoids
        // showing it until the next tick.
        _painter->setT(clock()->value());
    } else {
        clock()->detach();
    }
}

}  // namespace olvani
