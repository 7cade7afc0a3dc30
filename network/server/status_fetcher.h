// Reads Icecast's status document for the statuses endpoint.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace olvani::net {

// Every caller gets a document whose fetch started after the call arrived; callers that arrive
// while such a fetch runs share it, so Icecast sees one status request at a time however many
// clients poll. Blocks for up to about five seconds when Icecast does not answer.
class IcecastStatusFetcher {
public:
    IcecastStatusFetcher(std::string host, int port) : _host(std::move(host)), _port(port) {}

    // The body of status-json.xsl, or nullopt when Icecast did not answer 200.
    std::optional<std::string> fetch();

private:
    std::optional<std::string> download() const;

    const std::string _host;
    const int _port;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _inFlight = false;
    uint64_t _started = 0;
    uint64_t _done = 0;
    std::optional<std::string> _last;
};

}  // namespace olvani::net
