// libcurl's multi interface driven by the Qt event loop of one thread: curl names
// the sockets it waits on and when it next wants to run, and a QSocketNotifier per
// socket and one precise QTimer hand control back to it. Every HttpClient of a
// thread shares that thread's loop, so a connection to a host (and its TLS
// session) is kept and reused by whichever request goes there next.
#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

namespace olvani {

class CurlLoop : public QObject, public std::enable_shared_from_this<CurlLoop> {
public:
    // The loop of the calling thread, made on first use; it lives while someone holds it.
    static std::shared_ptr<CurlLoop> forThisThread();
    ~CurlLoop() override;

    // Runs the transfer `easy` until it ends, then calls `done` with curl's result from
    // the event loop. `done` may start or cancel transfers, also this one again.
    void start(CURL* easy, std::function<void(CURLcode)> done);
    // Stops a running transfer without calling its `done`; nothing when it is not running.
    void cancel(CURL* easy);

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    CurlLoop();
    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* loop, void*);
    static int onTimer(CURLM* multi, long timeoutMs, void* loop);
    void watch(curl_socket_t socket, int what);
    void drop(QSocketNotifier*& notifier);
    // Lets curl act on `socket` (or on its timers), then ends the transfers it finished.
    void act(curl_socket_t socket, int events);

    CURLM* _multi = nullptr;
    QTimer _timer;
    std::unordered_map<curl_socket_t, Watch> _watches;
    std::unordered_map<CURL*, std::function<void(CURLcode)>> _running;
};

}  // namespace olvani
