/*
 * Connects the radio session and the stored preferences to the show reminders and the track
 * notifications. Service and play-state changes each push the selected station's current track to
 * the notifier, while the notifier's pause and keep requests come back as a session command or a
 * kept song. The notification switch is read from the preferences asynchronously, so a change made
 * before the answer arrives wins over it. The collaborators are held by QPointer and checked on
 * use, so a missing or destroyed one turns the affected action into a no-op.
 */
#include "session/listener_alerts.h"

#include "data/kept_song_service.h"
#include "data/local_prefs.h"
#include "data/track_notifier.h"
#include "session/radio_session.h"

#include <QLoggingCategory>

namespace olvani {

Q_LOGGING_CATEGORY(lcAlerts, "olvani.alerts")

namespace {
ListenerAlerts* s_instance = nullptr;

// A track's title as the history takes it: the title, else the stream's title.
OptText trackTitle(const std::optional<LiveStatus>& status) {
    if (!status) return std::nullopt;
    return status->title ? status->title : status->streamTitle;
}
}  // namespace

const QString ListenerAlerts::trackNotificationsKey = QStringLiteral("trackNotifications");

ListenerAlerts::ListenerAlerts(RadioSession* session, ReminderService* reminders,
                               TrackNotifier* tracks, KeptSongService* keptSongs, QObject* parent)
    : QObject(parent),
      _session(session),
      _reminders(reminders),
      _tracks(tracks),
      _keptSongs(keptSongs) {
    // The first object becomes the process's instance and a later one does not replace it. The
    // destructor clears the pointer only for its own object, so a second one going away leaves the
    // first registered.
    if (!s_instance) s_instance = this;
    if (_reminders) {
        connect(_reminders, &ReminderService::listenRequested, this, &ListenerAlerts::_onListen);
    }
    if (_session) {
        LiveRadioService* service = _session->service();
        connect(service, &LiveRadioService::changed, this, &ListenerAlerts::_feedTrack);
        connect(_session, &RadioSession::playStateChanged, this, &ListenerAlerts::_feedTrack);
        // A newer schedule drops the reminders of shows it no longer has.
        if (_reminders)
            connect(service, &LiveRadioService::changed, _reminders,
                    [this, service] { _reminders->onSchedule(service->schedule()); });
    }
    if (_tracks) {
        connect(_tracks, &TrackNotifier::pauseRequested, this, [this] {
            if (_session) _session->pause();
        });
        connect(_tracks, &TrackNotifier::keepRequested, this, &ListenerAlerts::_keepTrack);
        LocalPrefs::get(trackNotificationsKey).then(this, [this](const OptText& value) {
            if (_switchTouched || !value || !_tracks) return;
            // Any stored text other than "true" counts as off. The notifier is set directly rather
            // than through setTrackNotifications, which would write the value just read back to
            // the preferences.
            if (_tracks->enabled() == (*value == u"true")) return;
            _tracks->setEnabled(*value == u"true");
            emit trackNotificationsChanged();
        });
    }
}

ListenerAlerts::~ListenerAlerts() {
    if (s_instance == this) s_instance = nullptr;
}

ListenerAlerts* ListenerAlerts::instance() {
    return s_instance;
}

bool ListenerAlerts::trackNotifications() const {
    return _tracks && _tracks->enabled();
}

void ListenerAlerts::setTrackNotifications(bool on) {
    // Marked before the early return, so even a call that changes nothing keeps a stored value
    // still on its way from overriding the choice.
    _switchTouched = true;
    if (!_tracks || _tracks->enabled() == on) return;
    _tracks->setEnabled(on);
    LocalPrefs::set(trackNotificationsKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    emit trackNotificationsChanged();
}

void ListenerAlerts::setWindowActive(bool active) {
    if (_tracks) _tracks->setWindowActive(active);
}

void ListenerAlerts::setReminder(const ShowSlot& slot, ReminderService::Mode mode) {
    if (!_reminders) return;
    const std::optional<Station> station = _session ? _session->selectedStation() : std::nullopt;
    // Only setting a reminder needs a station; removing one goes through without it, with an empty
    // id and name.
    if (!station && mode != ReminderService::Mode::none) {
        qCWarning(lcAlerts) << "no station selected: the reminder is not set";
        return;
    }
    _reminders->setReminder(slot, station ? station->id : QString(),
                            station ? station->name : QString(), mode);
}

void ListenerAlerts::_onListen(const QString& stationId) {
    if (!_session) return;
    const RadioSession::Outcome outcome = _session->playStationById(stationId);
    if (outcome != RadioSession::Outcome::done)
        qCInfo(lcAlerts).noquote()
            << "the reminder's station" << stationId << "cannot be played now";
    // Emitted even when the station could not be played, as long as the session exists.
    emit raiseRequested();
}

void ListenerAlerts::_feedTrack() {
    if (!_tracks || !_session) return;
    const std::optional<Station> station = _session->selectedStation();
    if (!station) {
        // With no station selected, the notifier gets an empty, not-playing track in place of the
        // previous one.
        _tracks->setTrack({}, std::nullopt, std::nullopt, false);
        return;
    }
    const std::optional<LiveStatus> status = _session->service()->statusOf(station->id);
    _tracks->setTrack(station->name, status ? status->artist : std::nullopt, trackTitle(status),
                      _session->playing());
}

void ListenerAlerts::_keepTrack() {
    if (!_keptSongs || !_session) return;
    const std::optional<Station> station = _session->selectedStation();
    if (!station) return;
    const std::optional<LiveStatus> status = _session->service()->statusOf(station->id);
    const OptText title = trackTitle(status);
    if (!title || isJunk(*title)) return;
    // A junk title gives up the whole song, a junk artist only the artist. Reading status needs no
    // check here, since without one trackTitle gives no title and the method has already returned.
    const OptText artist =
        status->artist && !isJunk(*status->artist) ? status->artist : std::nullopt;
    _keptSongs->keep({artist, *title, station->id, station->name, QDateTime::currentDateTime()});
}

}  // namespace olvani
