/*
 * Runs the effects of a window only while they can be seen. One WindowPresence per window tracks
 * its exposure and counts its covered items; an OnScreen combines that with the visibility of its
 * own item, and its shownChanged starts or stops the glow background and the dots. Running means
 * being attached to a RepeatingClock, and the clocks count the beats of one shared timer that
 * stops with the last user. Each tick hands the painters a new phase, and they repaint when it
 * differs from the old one.
 */
#include "ui/shared/ui_effects.h"

#include "ui/shared/repaint.h"

#include <QtQml/qqml.h>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace olvani {

namespace {
// Glow drift: the discs move at most ~0.2 W per second and fade over a radius
// of 0.45-0.7 W at 14 % opacity, so even two steps a second change a pixel by
// only a few levels per step. Every glow frame repaints the whole window (the
// software renderer repaints what lies over it), so its rate dominates the idle
// cost: 4 steps a second cost ~1.6 % of a core more than 2 without a GPU.
constexpr int kGlowTickMs = 500;
// Pulse: 14 steps per 1.4 s cycle, two thirds of a pixel of halo growth per
// step; on the same beats as the now-playing sheet's 100 ms clocks.
constexpr int kPulseTickMs = 100;
}  // namespace

// ---------------------------------------------------------------- WindowPresence

WindowPresence* WindowPresence::of(QWindow* window) {
    // Found again as a direct child, so all items of a window share one presence, which the window
    // owns and deletes.
    if (auto* existing = window->findChild<WindowPresence*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new WindowPresence(window);
}

WindowPresence::WindowPresence(QWindow* window) : QObject(window), _window(window) {
    // Exposure has no signal of its own: it arrives as Expose events.
    window->installEventFilter(this);
    connect(window, &QWindow::visibilityChanged, this, &WindowPresence::_update);
    connect(window, &QWindow::windowStateChanged, this, &WindowPresence::_update);
    // A window that is already on screen may send no further event, so the state is read once at
    // the start.
    _update();
}

bool WindowPresence::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _window) {
        switch (event->type()) {
            case QEvent::Expose:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::PlatformSurface:
                _update();
                break;
            default:
                break;
        }
    }
    // The event is only observed; the window still has to handle its own expose and hide events.
    return false;
}

void WindowPresence::_update() {
    const bool shown = _window->isVisible() && _window->isExposed() &&
                       _window->visibility() != QWindow::Minimized &&
                       !(_window->windowStates() & Qt::WindowMinimized);
    if (shown == _shown) return;
    _shown = shown;
    emit shownChanged();
}

void WindowPresence::addCover(int delta, bool announce) {
    // Kept at zero or above, so a surplus release cannot cancel a later cover.
    _covers = std::max(0, _covers + delta);
    if (announce) emit coverChanged();
}

// ---------------------------------------------------------------- OnScreen

OnScreen::OnScreen(QQuickItem* item, QObject* parent) : QObject(parent), _item(item) {
    // The attached property passes null for an object that is no QQuickItem; such an OnScreen
    // follows neither an item nor a window.
    if (!item) return;
    connect(item, &QQuickItem::visibleChanged, this, &OnScreen::_update);
    connect(item, &QQuickItem::windowChanged, this, &OnScreen::_onWindowChanged);
    _onWindowChanged(item->window());
}

OnScreen* OnScreen::qmlAttachedProperties(QObject* object) {
    return new OnScreen(qobject_cast<QQuickItem*>(object), object);
}

OnScreen::~OnScreen() {
    // Silent, so that no other OnScreen walks the item tree in the middle of this destruction.
    if (_covered && _presence) _presence->addCover(-1, false);
}

void OnScreen::_onWindowChanged(QQuickWindow* window) {
    // Disconnected before the cover is handed from the old window to the new one, so neither count
    // change runs _update() here halfway; the call at the end takes in the finished state.
    disconnect(_presenceConnection);
    disconnect(_coverConnection);
    if (_covered && _presence) _presence->addCover(-1);
    _presence = window ? WindowPresence::of(window) : nullptr;
    if (_covered && _presence) _presence->addCover(+1);
    if (_presence) {
        _presenceConnection =
            connect(_presence, &WindowPresence::shownChanged, this, &OnScreen::_update);
        _coverConnection =
            connect(_presence, &WindowPresence::coverChanged, this, &OnScreen::_update);
    }
    _update();
}

// This object's own _update() runs through the same coverChanged signal. Without a window only the
// flag is kept, and _onWindowChanged() counts it once there is one.
void OnScreen::setCovered(bool covered) {
    if (covered == _covered) return;
    _covered = covered;
    emit coveredChanged();
    // Every effect of the window looks again whether a covered item holds it.
    if (_presence) _presence->addCover(covered ? +1 : -1);
}

bool OnScreen::_insideCover() const {
    // With no cover in the window the walk up the parents is skipped.
    if (!_presence || _presence->covers() == 0) return false;
    static const auto attachedOf = qmlAttachedPropertiesFunction(nullptr, &staticMetaObject);
    // The walk starts at the item itself, so a covered item also stops its own effects.
    for (QQuickItem* item = _item; item; item = item->parentItem()) {
        // The false keeps the lookup from creating an OnScreen on every ancestor. It finds
        // attached objects only, not those the effects below build directly.
        auto* attached = qobject_cast<OnScreen*>(qmlAttachedPropertiesObject(item, attachedOf, false));
        if (attached && attached->_covered) return true;
    }
    return false;
}

void OnScreen::_update() {
    const bool shown = _item && _item->isVisible() && _presence && _presence->shown() &&
                       !_insideCover();
    if (shown == _shown) return;
    _shown = shown;
    emit shownChanged();
}

// ---------------------------------------------------------------- RepeatingClock

RepeatingClock::RepeatingClock(int durationMs, int tickMs, QObject* parent)
    : QObject(parent), _durationMs(durationMs) {
    _elapsed.start();
    setTickMs(tickMs);
}

namespace {
int activeClocks = 0;     // clocks with at least one user
quint64 beatsSoFar = 0;  // beats of the shared timer since it was made
}

RepeatingClock::~RepeatingClock() {
    // A clock destroyed with users left has not passed through detach(), so its share in the count
    // is given back here.
    if (_users > 0 && --activeClocks == 0) beat()->stop();
}

QTimer* RepeatingClock::beat() {
    static QTimer* timer = [] {
        auto* t = new QTimer();
        t->setInterval(beatMs);
        t->setTimerType(Qt::PreciseTimer);
        // Connected before any clock, so every clock sees the new number.
        QObject::connect(t, &QTimer::timeout, [] { ++beatsSoFar; });
        return t;
    }();
    return timer;
}

double RepeatingClock::value() const {
    // Taken from the time elapsed, not from counted ticks, so late ticks cause no lag and the
    // phase moves on while nobody is attached. With a duration of 1400 ms, 3500 ms leaves 700 and
    // gives 0.5.
    return double(_elapsed.elapsed() % _durationMs) / double(_durationMs);
}

void RepeatingClock::_onBeat() {
    // The shared beat number decides, not the moment of attaching: a clock of 10 beats ticks at
    // 10, 20 and 30, and one of 2 beats ticks there too, in the same frames.
    if (beatsSoFar % quint64(_beats) != 0) return;
    emit tick(value());
}

void RepeatingClock::attach() {
    // Only the first user connects the clock and counts it as active; later ones just raise the
    // number.
    if (_users++ > 0) return;
    connect(beat(), &QTimer::timeout, this, &RepeatingClock::_onBeat, Qt::UniqueConnection);
    if (activeClocks++ == 0) beat()->start();
}

bool RepeatingClock::beating() {
    return beat()->isActive();
}

void RepeatingClock::detach() {
    // A detach without a user is ignored, and the clock stays connected until its last user
    // leaves.
    if (_users == 0 || --_users > 0) return;
    disconnect(beat(), &QTimer::timeout, this, &RepeatingClock::_onBeat);
    if (--activeClocks == 0) beat()->stop();
}

// ---------------------------------------------------------------- GlowPainter

GlowPainter::GlowPainter(QQuickItem* parent) : PaintedItem(parent) {
    // The base gradient fills the whole rectangle, as opaque painting requires: the image is not
    // cleared beforehand.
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
    static constexpr std::array<Spec, 3> specs = {{
        {0.0, 0xFF6C63FF, 0.7, 1.0},
        {2.1, 0xFFFF6584, 0.55, 0.7},
        {4.2, 0xFF22D3EE, 0.45, 1.3},
    }};
    const double w = size.width(), h = size.height();
    std::array<Blob, 3> out;
    for (size_t i = 0; i < specs.size(); ++i) {
        const Spec& s = specs[i];
        // The phase spreads the discs and the speed sets their pace. The first disc stands at 0.5
        // w, 0.63 h for t = 0; at t = 0.25 the angle is a quarter turn and it is at 0.88 w and
        // about 0.48 h.
        const double a = t * 2.0 * std::numbers::pi * s.speed + s.phase;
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
        if (blob.radius <= 0) continue;
        QColor inner = blob.color;
        inner.setAlphaF(0.14f);
        QColor outer = blob.color;
        // Each disc fades in its own colour from 14 % at the centre to nothing at its radius, so
        // the ellipse shows no edge.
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
    static RepeatingClock* shared = new RepeatingClock(durationMs, kGlowTickMs);
    return shared;
}

AnimatedGlowBackground::AnimatedGlowBackground(QQuickItem* parent)
    : QQuickItem(parent), _painter(new GlowPainter(this)), _onScreen(new OnScreen(this, this)) {
    _painter->setZ(-1);
    // The painter is scaled up from its top left corner; scaling about the centre would shift it
    // off the item.
    _painter->setTransformOrigin(QQuickItem::TopLeft);
    // PaintedItem picks linear filtering for a smooth item, which softens the enlarged pixels.
    _painter->setSmooth(true);
    _painter->setT(clock()->value());
    setClip(true);
    connect(clock(), &RepeatingClock::tick, this, [this](double t) {
        // The clock is shared, so ticks also arrive while only another background is running.
        if (!_running) return;
        _painter->setT(t);
        emit tChanged();
    });
    connect(_onScreen, &OnScreen::shownChanged, this, [this] { _setRunning(_onScreen->shown()); });
}

AnimatedGlowBackground::~AnimatedGlowBackground() {
    // The OnScreen is a child and outlives this body, so it is cut off before the clock gets its
    // user back.
    disconnect(_onScreen, nullptr, this, nullptr);
    _setRunning(false);
}

int AnimatedGlowBackground::frameInterval() const {
    return clock()->tickMs();
}

void AnimatedGlowBackground::setFrameInterval(int ms) {
    if (ms <= 0 || ms == clock()->tickMs()) return;
    // All backgrounds share this clock, so the new rate holds for every one of them.
    clock()->setTickMs(ms);
    emit frameIntervalChanged();
}

void AnimatedGlowBackground::setDownscale(int factor) {
    // Zero and negative factors become 1, since _layoutPainter() divides by the factor.
    factor = std::max(1, factor);
    if (factor == _downscale) return;
    _downscale = factor;
    _layoutPainter();
    emit downscaleChanged();
}

void AnimatedGlowBackground::_layoutPainter() {
    // Rounded up so the scaled painter leaves no gap: 101 px at factor 4 gives 26, shown as 104,
    // and the item's clip cuts off the 3 px beyond the edge.
    const double w = std::ceil(width() / _downscale);
    const double h = std::ceil(height() / _downscale);
    _painter->setSize(QSizeF(w, h));
    _painter->setScale(_downscale);
}

void AnimatedGlowBackground::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps the painter's size.
    if (newGeometry.size() != oldGeometry.size()) _layoutPainter();
}

void AnimatedGlowBackground::_setRunning(bool running) {
    // This check keeps attach() and detach() paired, also when the destructor stops a background
    // that is not running.
    if (running == _running) return;
    _running = running;
    if (running) {
        clock()->attach();
        // The phase went on while the item was hidden, so it is caught up now instead of at the
        // next tick.
        _painter->setT(clock()->value());
    } else {
        clock()->detach();
    }
}

// ---------------------------------------------------------------- PulsingDot

RepeatingClock* PulsingDot::clock() {
    static RepeatingClock* shared = new RepeatingClock(durationMs, kPulseTickMs);
    return shared;
}

PulsingDot::PulsingDot(QQuickItem* parent)
    : PaintedItem(parent), _onScreen(new OnScreen(this, this)) {
    setAntialiasing(true);
    // Three times the dot is the halo at its widest: 5 px gives 15.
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
    // Nothing clears this flag, so later ticks and a return to the screen leave the phase where it
    // is.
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
    // The halo thins out as it grows and follows the opacity of the colour: halfway through the
    // cycle a 5 px dot has a 10 px halo at 0.2 of that opacity.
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
    // The shade stays even up to the dot's rim and fades beyond it; for a 5 px dot the rim lies at
    // 2.5 of 8.5, about 0.29.
    shadow.setColorAt(r / (r + 6), shadowColor);
    shadow.setColorAt(1.0, clear);
    painter->setBrush(shadow);
    painter->drawEllipse(c, r + 6, r + 6);

    // Drawn last, so the solid dot covers the middle of the halo and the glow.
    painter->setBrush(_color);
    painter->drawEllipse(c, r, r);
}

void PulsingDot::_setRunning(bool running) {
    if (running == _running) return;
    _running = running;
    if (running) {
        clock()->attach();
        // A dot coming back on screen takes the current phase at once; a frozen one is attached
        // but keeps its own.
        if (!_frozen) _onTick(clock()->value());
    } else {
        clock()->detach();
    }
}

}  // namespace olvani
