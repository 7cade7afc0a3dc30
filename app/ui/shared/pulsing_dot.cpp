#include "ui/shared/pulsing_dot.h"

#include "ui/shared/repaint.h"

#include <QPainter>
#include <QRadialGradient>

namespace olvani {

namespace {
// Pulse: 7 steps per 1.4 s cycle, under a pixel of halo radius per step for the
// badges' 5 px dot. Every step is a frame of its own on the radio tab (a live
// card shows a dot), so the rate sets the idle cost without a GPU: 10 steps a
// second cost ~1.5 % of a core, 5 cost half that. Every fifth step is a glow
// step, so the two share frames.
constexpr int kPulseTickMs = 200;
}  // namespace

RepeatingClock* PulsingDot::clock() {
    static RepeatingClock* shared = new RepeatingClock(durationMs, kPulseTickMs);
    return shared;
}

PulsingDot::PulsingDot(QQuickItem* parent)
    : PaintedItem(parent), _onScreen(new OnScreen(this, this)) {
    setAntialiasing(true);
    setImplicitSize(3 * _size, 3 * _size);
    _v = clock()->value();
    connect(clock(), &RepeatingClock::tick, this, [this](double v) {
        if (_running && !_frozen) _onTick(v);
    });
    connect(_onScreen, &OnScreen::shownChanged, this, [this] { _setRunning(_onScreen->shown()); });
}

PulsingDot::~PulsingDot() {
    disconnect(_onScreen, nullptr, this, nullptr);
    _setRunning(false);
}

void PulsingDot::setColor(const QColor& color) {
    if (color == _color) return;
    _color = color;
    update();
    emit colorChanged();
}

void PulsingDot::setDotSize(double size) {
    if (!differs(size, _size)) return;
    _size = size;
    setImplicitSize(3 * size, 3 * size);
    update();
    emit dotSizeChanged();
}

void PulsingDot::freezeAt(double v) {
    _frozen = true;
    _onTick(v);
}

void PulsingDot::_onTick(double v) {
    if (!differs(v, _v)) return;
    _v = v;
    update();
    emit vChanged();
}

void PulsingDot::paint(QPainter* painter) {
    const QPointF c(width() / 2, height() / 2);
    painter->setPen(Qt::NoPen);

    QColor halo = _color;
    halo.setAlphaF(float(haloAlpha(_v) * _color.alphaF()));
    const double haloR = haloDiameter(_size, _v) / 2;
    painter->setBrush(halo);
    painter->drawEllipse(c, haloR, haloR);

    // The dot's glow: a blurred shadow of the dot (alpha 0.6, blur radius 6).
    const double r = _size / 2;
    QRadialGradient shadow(c, r + 6);
    QColor shadowColor = _color;
    shadowColor.setAlphaF(0.6f);
    QColor clear = _color;
    clear.setAlpha(0);
    shadow.setColorAt(0.0, shadowColor);
    shadow.setColorAt(r / (r + 6), shadowColor);
    shadow.setColorAt(1.0, clear);
    painter->setBrush(shadow);
    painter->drawEllipse(c, r + 6, r + 6);

    painter->setBrush(_color);
    painter->drawEllipse(c, r, r);
}

void PulsingDot::_setRunning(bool running) {
    if (running == _running) return;
    _running = running;
    if (running) {
        clock()->attach();
        if (!_frozen) _onTick(clock()->value());
    } else {
        clock()->detach();
    }
}

}  // namespace olvani
