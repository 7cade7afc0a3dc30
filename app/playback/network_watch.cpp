/*
 * Turns a change in the system's reachability into an immediate reconnect. The constructor loads a
 * backend and notes the present state; onReachability then compares each new value with the one
 * before and calls the handler only when cameBack sees a return.
 */
#include "playback/network_watch.h"

#include "playback/audio_log.h"
#include "playback/fm_base_handler.h"

namespace olvani {

NetworkWatch::NetworkWatch(FmBaseHandler* handler, QObject* parent)
    : QObject(parent), _handler(handler) {
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        qCInfo(lcAudio) << "network watch: no reachability backend; reconnects wait out "
                           "their back-off";
        return;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    // The first change is judged against the state found at start-up.
    _last = info->reachability();
    connect(info, &QNetworkInformation::reachabilityChanged, this, &NetworkWatch::onReachability);
}

bool NetworkWatch::cameBack(Reachability before, Reachability now) {
    const auto offline = [](Reachability r) {
        return r == Reachability::Disconnected || r == Reachability::Local;
    };
    const auto reachable = [](Reachability r) {
        // Local to Online counts as a return, Site to Online does not, because the network was
        // already reachable before.
        return r == Reachability::Site || r == Reachability::Online;
    };
    // Unknown before: a backend that just started knows nothing, and a reconnect now
    // costs one attempt of the back-off at most.
    return reachable(now) && (offline(before) || before == Reachability::Unknown);
}

void NetworkWatch::onReachability(Reachability now) {
    const Reachability before = std::exchange(_last, now);
    qCInfo(lcAudio) << "network reachability:" << before << "->" << now;
    // The QPointer is null once the handler has been destroyed.
    if (cameBack(before, now) && _handler) _handler->reconnectNow();
}

}  // namespace olvani
