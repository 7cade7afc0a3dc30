/*
 * Turns pointer, keyboard and frame input into dial movement and announces the outcome through Qt
 * signals. Input goes to _motion, whose FreqChange passes through _apply for haptics and signals,
 * while _afterMotion brings the frame ticker in line with whether a motion still runs. Callers of
 * _afterMotion must read running() before they touch _motion, or a start or stop goes unnoticed.
 * Once close() has set _closed, drags, steps and tuning in are ignored.
 */
#include "ui/tuner/secret_tuner.h"

#include "ui/shared/haptics.h"
#include "ui/shared/repaint.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

namespace olvani {

namespace {
void feedback(const FreqChange& change) {
    if (change.click) haptic(HapticKind::selectionClick);
    if (change.lightImpact) haptic(HapticKind::lightImpact);
}
}  // namespace

SecretTunerScreenState::SecretTunerScreenState(QObject* parent) : QObject(parent) {
    connect(&_ticker, &FrameTicker::ticked, this, &SecretTunerScreenState::tick);
    // The empty list creates _dial and _motion straight away, because the getters dereference both
    // without a null check.
    setStations(QList<TunerStation>{});
}

SecretTunerScreenState::~SecretTunerScreenState() {
    // A fling that ends because the screen closes does not snap.
    _motion->stop();
}

void SecretTunerScreenState::setStations(const QVariant& stations) {
    setStations(stations.value<QList<TunerStation>>());
}

void SecretTunerScreenState::setStations(const QList<TunerStation>& stations,
                                         MonotonicClock clock) {
    // The scale in use survives a new station list; the first call, from the constructor, has no
    // _motion yet and derives it from the default width.
    const double px = _motion ? _motion->pxPerMHz() : _dialWidth / tuner::visibleSpan;
    _ticker.stop();
    // _motion was built on the old *_dial, so it goes before that dial is replaced.
    _motion.reset();
    _dial = std::make_unique<TunerDial>(stations);
    // Copied before the next line moves clock away; pointer samples and the motion then share one
    // clock.
    _clock = clock;
    _motion = std::make_unique<DialMotion>(*_dial, std::move(clock));
    _motion->setPxPerMHz(px);
    _markers = dialMarkers(*_dial);
    emit stationsChanged();
    emit freqChanged();
    emit lockChanged();
}

void SecretTunerScreenState::setDialWidth(double width) {
    // Written as !(width > 0) so that NaN is turned away along with zero and negative widths.
    if (!(width > 0) || !differs(width, _dialWidth)) return;
    _dialWidth = width;
    _motion->setPxPerMHz(width / tuner::visibleSpan);
    emit dialWidthChanged();
}

SecretTunerScreenState::SignalKind SecretTunerScreenState::signalKind() const {
    // The ghost wins over a locked station. Station is returned only when lockedStation() is
    // non-null, which windowKey relies on when it dereferences it.
    if (_dial->onGhost()) return SignalKind::Ghost;
    return _dial->lockedStation() ? SignalKind::Station : SignalKind::Static;
}

QString SecretTunerScreenState::windowKey() const {
    switch (signalKind()) {
        case SignalKind::Ghost:
            return QStringLiteral("ghost");
        case SignalKind::Static:
            return QStringLiteral("static");
        case SignalKind::Station:
            break;
    }
    return u"st_" + _dial->lockedStation()->id;
}

bool SecretTunerScreenState::canTuneIn() const {
    const TunerStation* station = _dial->lockedStation();
    return station && station->available;
}

QString SecretTunerScreenState::tuneInText() const {
    const TunerStation* station = _dial->lockedStation();
    return station ? tunerCardTexts(*station, std::nullopt).tuneIn : QString();
}

QString SecretTunerScreenState::lockedName() const {
    const TunerStation* station = _dial->lockedStation();
    return station ? station->name : QString();
}

QVariantMap SecretTunerScreenState::card(const QString& key) const {
    if (!key.startsWith(u"st_")) return {};
    const QString id = key.mid(3);
    for (const TunerStation& station : _dial->stations()) {
        if (station.id != id) continue;
        const TunerCardTexts texts = tunerCardTexts(station, _dial->freqOf(id));
        return {{QStringLiteral("live"), texts.live},
                {QStringLiteral("status"), texts.status},
                {QStringLiteral("name"), texts.name},
                {QStringLiteral("genre"), station.genre},
                {QStringLiteral("frequency"), texts.frequency},
                {QStringLiteral("nowPlaying"), station.nowPlaying.value_or(QString())},
                {QStringLiteral("listeners"), texts.listeners.value_or(QString())}};
    }
    return {};
}

void SecretTunerScreenState::_apply(const FreqChange& change) {
    if (!change.changed) return;
    feedback(change);
    emit freqChanged();
    if (change.lockChanged) emit lockChanged();
}

void SecretTunerScreenState::_afterMotion(bool wasMoving) {
    const bool running = _motion->running();
    if (running && !_ticker.isActive()) _ticker.start();
    if (!running) _ticker.stop();
    if (running != wasMoving) emit movingChanged();
}

void SecretTunerScreenState::pointerDown(double x) {
    _pressed = true;
    _dragging = false;
    _pressX = _lastX = x;
    _samples = {{_now(), x}};
}

void SecretTunerScreenState::pointerMove(double x) {
    if (!_pressed || _closed) return;
    const qint64 now = _now();
    _samples.append({now, x});
    // At least two samples stay, however old, so one may lie outside the window; releaseVelocity
    // checks the ages again.
    while (_samples.size() > 2 && now - _samples.first().ms > velocityWindowMs)
        _samples.removeFirst();
    if (!_dragging) {
        if (std::abs(x - _pressX) < QGuiApplication::styleHints()->startDragDistance()) return;
        // The drag takes the dial where it is: a running fling or snap stops.
        const bool wasMoving = _motion->running();
        _dragging = true;
        _motion->dragStart();
        _lastX = _pressX;
        _afterMotion(wasMoving);
    }
    // Moves below the threshold leave _lastX alone, so the first delta counts from the press:
    // pressed at 100 and first dragging at 112, the dial gets 12 and catches up with the pointer.
    const double dx = x - _lastX;
    _lastX = x;
    _apply(_motion->dragUpdate(dx));
}

void SecretTunerScreenState::pointerUp() {
    if (!_pressed) return;
    _pressed = false;
    if (!_dragging || _closed) return;
    _dragging = false;
    const bool wasMoving = _motion->running();
    _motion->dragEnd(releaseVelocity(_samples, _now()));
    _samples.clear();
    _afterMotion(wasMoving);
}

double SecretTunerScreenState::releaseVelocity(const QList<Sample>& samples, qint64 nowMs) {
    if (samples.size() < 2) return 0;
    const Sample& last = samples.last();
    if (nowMs - last.ms > velocityWindowMs) return 0;  // the pointer came to rest
    const Sample* first = &samples.last();
    // Finds the oldest sample within 100 ms of the last one. If that is x = 10 at 40 ms and the
    // last is x = 50 at 120 ms, the speed is 40 * 1000 / 80 = 500 pixels per second.
    for (const Sample& s : samples) {
        if (last.ms - s.ms <= velocityWindowMs) {
            first = &s;
            break;
        }
    }
    const qint64 dt = last.ms - first->ms;
    if (dt <= 0) return 0;
    return (last.x - first->x) * 1000.0 / double(dt);
}

void SecretTunerScreenState::tick() {
    const bool wasMoving = _motion->running();
    _apply(_motion->tick());
    _afterMotion(wasMoving);
}

void SecretTunerScreenState::step(double deltaMHz) {
    if (_closed) return;
    const bool wasMoving = _motion->running();
    _apply(_motion->step(deltaMHz));
    _afterMotion(wasMoving);
}

void SecretTunerScreenState::tuneIn() {
    const TunerStation* station = _dial->lockedStation();
    if (_closed || !station || !station->available) return;
    haptic(HapticKind::mediumImpact);
    // A copy, because a slot on tuneRequested could replace the stations and with them the object
    // behind station.
    const QString id = station->id;
    emit tuneRequested(id);
    close();
}

void SecretTunerScreenState::close() {
    if (_closed) return;
    // Set before anything is emitted, so a slot that calls close() again returns at once and
    // closeRequested goes out only once.
    _closed = true;
    const bool wasMoving = _motion->running();
    _motion->stop();
    _afterMotion(wasMoving);
    emit closeRequested();
}

}  // namespace olvani
