// GIO's headers name a member "signals", which Qt defines as a keyword: they come first.
#include <gio/gio.h>
// clang-format off
#include "playback/network_watch.h"
// clang-format on

#include "playback/audio_log.h"
#include "playback/fm_base_handler.h"

namespace olvani {

namespace {

QPointer<NetworkWatch> processWatch;

NetworkWatch::Reachability reachabilityOf(GNetworkMonitor* monitor) {
    using R = NetworkWatch::Reachability;
    switch (g_network_monitor_get_connectivity(monitor)) {
        case G_NETWORK_CONNECTIVITY_FULL:
            return R::Online;
        case G_NETWORK_CONNECTIVITY_LIMITED:
        case G_NETWORK_CONNECTIVITY_PORTAL:
            return R::Site;
        case G_NETWORK_CONNECTIVITY_LOCAL:
            break;
    }
    return g_network_monitor_get_network_available(monitor) ? R::Local : R::Disconnected;
}

}  // namespace

NetworkWatch::NetworkWatch(FmBaseHandler* handler, QObject* parent)
    : QObject(parent), _handler(handler) {
    if (!processWatch) processWatch = this;
    GNetworkMonitor* monitor = g_network_monitor_get_default();  // owned by GIO
    if (!monitor) {
        qCInfo(lcAudio) << "network watch: no network monitor; reconnects wait out their back-off";
        return;
    }
    _monitor = monitor;
    _last = reachabilityOf(monitor);
    qCInfo(lcAudio) << "network reachability at start:" << _last;
    // Delivered on this thread: GIO made the monitor in its default context, which Qt's
    // event loop runs.
    _changedHandler = g_signal_connect(
        monitor, "network-changed", G_CALLBACK(+[](GNetworkMonitor* m, gboolean, gpointer self) {
            static_cast<NetworkWatch*>(self)->onReachability(reachabilityOf(m));
        }),
        this);
}

NetworkWatch::~NetworkWatch() {
    if (_monitor && _changedHandler) g_signal_handler_disconnect(_monitor, _changedHandler);
}

NetworkWatch* NetworkWatch::instance() {
    return processWatch;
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
    if (before == now) return;  // GIO repeats itself
    qCInfo(lcAudio) << "network reachability:" << before << "->" << now;
    if (!cameBack(before, now)) return;
    if (_handler) _handler->reconnectNow();
    emit networkBack();
}

}  // namespace olvani
