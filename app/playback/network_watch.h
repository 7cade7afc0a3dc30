// Follows the machine's reachability and acts when the network comes back: the
// handler's waiting reconnect runs at once instead of waiting out its back-off,
// and `networkBack` tells the views that wait for data (the radio tab's station
// list after a start without network).
//
// The source is GIO's network monitor: NetworkManager where it runs, otherwise
// the kernel's routing table (netlink), so a default route appearing counts.
// Qt 6.4's reachability backends do not serve here: the NetworkManager one needs
// NetworkManager, and the GLib one reports the state at start but no change.
#pragma once

#include <QNetworkInformation>
#include <QObject>
#include <QPointer>

namespace olvani {

class FmBaseHandler;

class NetworkWatch : public QObject {
    Q_OBJECT
public:
    using Reachability = QNetworkInformation::Reachability;

    explicit NetworkWatch(FmBaseHandler* handler, QObject* parent = nullptr);
    ~NetworkWatch() override;

    // The watch start-up made for the process; nullptr before, or in tests without one.
    static NetworkWatch* instance();

    // Whether going from `before` to `now` means the network came back.
    static bool cameBack(Reachability before, Reachability now);
    // A new reachability; public so that a caller with its own source can feed it.
    void onReachability(Reachability now);

signals:
    void networkBack();

private:
    QPointer<FmBaseHandler> _handler;
    Reachability _last = Reachability::Unknown;
    void* _monitor = nullptr;  // GNetworkMonitor, kept out of this header
    unsigned long _changedHandler = 0;
};

}  // namespace olvani
