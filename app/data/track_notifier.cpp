/*
 * The setters store their input and run _consider(), which alone decides from the stored state
 * whether to notify. A track that comes too soon starts the single-shot timer, whose timeout runs
 * the same decision on whatever is current by then. The id that show() yields is kept to replace
 * the notification and to recognise its button presses.
 */
#include "data/track_notifier.h"

#include "data/desktop_notifications.h"

namespace olvani {

namespace {
const QString keepAction = QStringLiteral("keep");
const QString pauseAction = QStringLiteral("pause");
}  // namespace

TrackNotifier::TrackNotifier(DesktopNotifications* notifications,
                             std::chrono::milliseconds spacing, QObject* parent)
    : QObject(parent), _notifications(notifications), _spacing(spacing) {
    _later.setSingleShot(true);
    connect(&_later, &QTimer::timeout, this, &TrackNotifier::_consider);
    if (_notifications)
        connect(_notifications, &DesktopNotifications::actionInvoked, this,
                [this](uint id, const QString& key) {
                    if (id != _id) return;
                    if (key == keepAction) emit keepRequested();
                    if (key == pauseAction) emit pauseRequested();
                });
}

void TrackNotifier::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    _consider();
}

void TrackNotifier::setWindowActive(bool active) {
    if (_windowActive == active) return;
    _windowActive = active;
    _consider();
}

void TrackNotifier::setTrack(const QString& stationName, const OptText& artist,
                             const OptText& title, bool playing) {
    _station = stationName;
    _artist = artist;
    _title = title;
    _playing = playing;
    _consider();
}

void TrackNotifier::_consider() {
    if (!_enabled || _windowActive || !_playing || !_title || !_notifications) return;
    const QString title = _title->trimmed();
    if (isJunk(title) || title.startsWith(u"http")) return;
    const OptText artist = _artist && !isJunk(*_artist) ? _artist : std::nullopt;
    const QString key = TrackPlay::keyOf(artist, title);
    // Compared with the last track shown, so switching off and on, or pausing and resuming, does
    // not announce it again.
    if (key == _shownKey) return;
    if (_sinceShown.isValid()) {
        const qint64 wait = _spacing.count() - _sinceShown.elapsed();
        if (wait > 0) {
            // A running timer is left alone. With 30 s spacing, a track 10 s after the last
            // notification starts a 20 s wait; another at 25 s only replaces the stored track and
            // is the one shown at 30 s.
            if (!_later.isActive()) _later.start(std::chrono::milliseconds(wait));
            return;
        }
    }
    _later.stop();
    // Key and time are recorded before show() answers, so a repeated setTrack() meanwhile does not
    // send the track twice.
    _shownKey = key;
    _sinceShown.start();
    const QDateTime now = QDateTime::currentDateTime();

    DesktopNotification n;
    n.summary = TrackPlay{artist, title, now, now}.label();
    n.body = _station;
    n.actions = {{keepAction, QStringLiteral("Merken")}, {pauseAction, QStringLiteral("Pause")}};
    n.replacesId = _id;
    n.urgency = DesktopNotification::Urgency::low;
    n.transient = true;
    n.category = QStringLiteral("x-olvani.track");
    _notifications->show(n).then(this, [this](uint id) {
        // An id of 0 leaves the previous one in place for the next replacement.
        if (id) _id = id;
    });
}

}  // namespace olvani
