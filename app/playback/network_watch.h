// Cuts a reconnect's back-off short when the network comes back: Qt's network
// information (NetworkManager's view of the machine) reports the reachability, and
// a rise from offline to a reachable network makes the handler's waiting reconnect
// run at once instead of waiting out its timer.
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

    // Follows the system's reachability where a backend for it exists; without one it
    // does nothing (the back-off runs as it would).
    explicit NetworkWatch(FmBaseHandler* handler, QObject* parent = nullptr);

    // Whether going from `before` to `now` means the network came back.
    static bool cameBack(Reachability before, Reachability now);
    // A new reachability; public so that a caller with its own source can feed it.
    void onReachability(Reachability now);

private:
    QPointer<FmBaseHandler> _handler;
    Reachability _last = Reachability::Unknown;
};

}  // namespace olvani
