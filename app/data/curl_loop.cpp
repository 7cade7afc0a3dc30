#include "data/curl_loop.h"

#include <QSocketNotifier>

#include <dlfcn.h>

#include <limits>
#include <mutex>

namespace olvani {

namespace {
thread_local std::weak_ptr<CurlLoop> threadLoop;

// libssh2's LIBSSH2_INIT_NO_CRYPTO (libssh2.h, which only its -dev package brings).
constexpr int kSsh2InitNoCrypto = 0x0001;

// libcurl's global start-up starts libssh2 too, and libssh2 starts OpenSSL's libcrypto with
// all its ciphers and engines: about 1.5 MB that stay resident for a protocol the app never
// speaks (requests are http and https only, over GnuTLS). libssh2 starts the crypto library
// at its first start only, so a first start of our own with libssh2's flag for leaving it
// alone makes libcurl's start a mere count. Looked up at run time: libssh2 is libcurl's
// dependency, not ours, and a libcurl built without it has no such symbol.
void startCurl() {
    using Ssh2Init = int (*)(int);
    if (auto ssh2Init = reinterpret_cast<Ssh2Init>(dlsym(RTLD_DEFAULT, "libssh2_init")))
        ssh2Init(kSsh2InitNoCrypto);
    curl_global_init(CURL_GLOBAL_DEFAULT);
}
}  // namespace

std::shared_ptr<CurlLoop> CurlLoop::forThisThread() {
    if (auto loop = threadLoop.lock()) return loop;
    static std::once_flag initialised;
    std::call_once(initialised, startCurl);
    std::shared_ptr<CurlLoop> loop(new CurlLoop);
    threadLoop = loop;
    return loop;
}

CurlLoop::CurlLoop() : _multi(curl_multi_init()) {
    curl_multi_setopt(_multi, CURLMOPT_SOCKETFUNCTION, &CurlLoop::onSocket);
    curl_multi_setopt(_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(_multi, CURLMOPT_TIMERFUNCTION, &CurlLoop::onTimer);
    curl_multi_setopt(_multi, CURLMOPT_TIMERDATA, this);
    // Time-outs are curl's own; a coarse timer would end them up to 5 % early or late.
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlLoop::~CurlLoop() {
    for (const auto& [easy, done] : _running) curl_multi_remove_handle(_multi, easy);
    _running.clear();
    curl_multi_cleanup(_multi);  // closes the kept connections; removes their watches first
    for (auto& [socket, watch] : _watches) {
        delete watch.read;
        delete watch.write;
    }
}

void CurlLoop::start(CURL* easy, std::function<void(CURLcode)> done) {
    _running[easy] = std::move(done);
    const CURLMcode added = curl_multi_add_handle(_multi, easy);
    if (added == CURLM_OK) return;
    // Never with a valid handle; ended from the loop all the same, as promised.
    auto callback = std::move(_running[easy]);
    _running.erase(easy);
    QMetaObject::invokeMethod(
        this, [callback = std::move(callback)] { callback(CURLE_FAILED_INIT); },
        Qt::QueuedConnection);
}

void CurlLoop::cancel(CURL* easy) {
    if (_running.erase(easy)) curl_multi_remove_handle(_multi, easy);
}

int CurlLoop::onSocket(CURL*, curl_socket_t socket, int what, void* loop, void*) {
    static_cast<CurlLoop*>(loop)->watch(socket, what);
    return 0;
}

int CurlLoop::onTimer(CURLM*, long timeoutMs, void* loop) {
    QTimer& timer = static_cast<CurlLoop*>(loop)->_timer;
    // Never act from inside curl: a zero wait runs from the event loop right after.
    if (timeoutMs < 0)
        timer.stop();
    else
        timer.start(int(qMin<long>(timeoutMs, std::numeric_limits<int>::max())));
    return 0;
}

void CurlLoop::drop(QSocketNotifier*& notifier) {
    if (!notifier) return;
    // It may be the one whose signal is being delivered right now.
    notifier->setEnabled(false);
    notifier->deleteLater();
    notifier = nullptr;
}

void CurlLoop::watch(curl_socket_t socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        const auto it = _watches.find(socket);
        if (it == _watches.end()) return;
        drop(it->second.read);
        drop(it->second.write);
        _watches.erase(it);
        return;
    }
    Watch& w = _watches[socket];
    const auto follow = [this, socket](QSocketNotifier*& notifier, bool wanted,
                                       QSocketNotifier::Type type, int event) {
        if (!wanted) return drop(notifier);
        if (notifier) return;
        notifier = new QSocketNotifier(qintptr(socket), type, this);
        connect(notifier, &QSocketNotifier::activated, this,
                [this, socket, event] { act(socket, event); });
    };
    follow(w.read, what == CURL_POLL_IN || what == CURL_POLL_INOUT, QSocketNotifier::Read,
           CURL_CSELECT_IN);
    follow(w.write, what == CURL_POLL_OUT || what == CURL_POLL_INOUT, QSocketNotifier::Write,
           CURL_CSELECT_OUT);
}

void CurlLoop::act(curl_socket_t socket, int events) {
    // A `done` below may let go of the last client, and with it of this loop.
    const std::shared_ptr<CurlLoop> keep = shared_from_this();
    int running = 0;
    curl_multi_socket_action(_multi, socket, events, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(_multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        const auto it = _running.find(easy);
        if (it == _running.end()) continue;
        std::function<void(CURLcode)> done = std::move(it->second);
        _running.erase(it);
        curl_multi_remove_handle(_multi, easy);
        done(result);
    }
}

}  // namespace olvani
