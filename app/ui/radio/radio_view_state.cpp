/*
 * Connects a view to the radio session and offers the common way to start a station. Once QML has
 * completed the object, componentComplete() fetches the session and calls initState(), which
 * connects the notifications and builds the view for the first time. From then on each play state
 * or service change runs the virtual _rebuild(), which ends in viewChanged.
 */
#include "ui/radio/radio_view_state.h"

#include "ui/shared/haptics.h"
#include "ui/shared/toast_queue.h"
#include "ui/ui_log.h"

namespace olvani {

// Starts with a space because it is appended directly to the station's name.
const QString RadioViewState::notAvailableSuffix =
    QStringLiteral(" ist gerade nicht verfügbar – schau später wieder rein.");

RadioViewState::RadioViewState(QObject* parent) : QObject(parent) {}

RadioViewState::~RadioViewState() = default;

std::optional<Station> RadioViewState::current() const {
    return _session ? _session->selectedStation() : std::nullopt;
}

QString RadioViewState::currentId() const {
    const std::optional<Station> station = current();
    return station ? station->id : QString();
}

// Without a session nothing is connected and initState() is not run, so overrides of it may use
// `_session` untested.
void RadioViewState::componentComplete() {
    _session = RadioSession::instance();
    if (!_session) {
        qCWarning(lcUi) << "no radio session: the radio view shows nothing";
        return;
    }
    initState();
}

void RadioViewState::initState() {
    // The slot is virtual, so the connection to the base method still runs a subclass's
    // _rebuild().
    connect(_session, &RadioSession::playStateChanged, this, &RadioViewState::_rebuild);
    connect(_session->service(), &LiveRadioService::changed, this,
            &RadioViewState::_onServiceChanged);
    _rebuild();
}

void RadioViewState::_rebuild() {
    emit viewChanged();
}

void RadioViewState::_onServiceChanged() {
    _rebuild();
}

void RadioViewState::_toast(const QString& message) {
    ToastQueue::instance()->show(message);
}

// The haptic comes before the session test, so the tap is felt even when nothing can start.
bool RadioViewState::_playStationById(const QString& id, bool withHaptic) {
    if (withHaptic) haptic(HapticKind::selectionClick);
    if (!_session) return false;
    switch (_session->playStationById(id)) {
        case RadioSession::Outcome::done:
            return true;
        case RadioSession::Outcome::notAvailable:
            // An id the service does not know has no name to show, so it fails without a toast.
            if (const std::optional<Station> station = _session->service()->stationById(id))
                _toast(station->name + notAvailableSuffix);
            return false;
        case RadioSession::Outcome::noStation:
            return false;
    }
    // Reached only by a value outside the cases above.
    return false;
}

}  // namespace olvani
