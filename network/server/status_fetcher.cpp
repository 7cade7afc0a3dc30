/*
 * Downloads Icecast's status document and lets waiting callers share the result; the mutex guards
 * the counters but is released during the download.
 */
#include "status_fetcher.h"

#include <httplib.h>

namespace olvani::net {

std::optional<std::string> IcecastStatusFetcher::fetch() {
    std::unique_lock lock(_mutex);
    // A running download may predate this call: with _started at 5, only number 6 or later will
    // do.
    const uint64_t needed = _started + 1;
    while (true) {
        if (_done >= needed) return _last;
        if (!_inFlight) break;
        _changed.wait(lock);
    }
    _inFlight = true;
    const uint64_t mine = ++_started;
    lock.unlock();
    std::optional<std::string> body;
    // An escaping exception would leave _inFlight set and block the waiters.
    try {
        body = download();
    } catch (...) {
    }
    lock.lock();
    _last = body;
    _done = mine;
    _inFlight = false;
    _changed.notify_all();
    return body;
}

std::optional<std::string> IcecastStatusFetcher::download() const {
    httplib::Client cli(_host, _port);
    cli.set_connection_timeout(2, 0);
    cli.set_read_timeout(3, 0);
    cli.set_tcp_nodelay(true);
    const auto up = cli.Get("/status-json.xsl");
    if (!up || up->status != 200) return std::nullopt;
    return up->body;
}

}  // namespace olvani::net
