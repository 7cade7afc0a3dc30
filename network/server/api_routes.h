// The HTTP routes of the two listeners: the REST API and the stream server's API.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "data_files.h"
#include "http_server.h"
#include "request_store.h"

namespace olvani::net {

struct ServerConfig {
    std::string icecastHost = "127.0.0.1";
    int icecastPort = 18472;
    std::string streamBaseUrl;  // public Icecast address, prefix of every "streamUrl"
    std::string logo;           // the PNG bytes of /fm-logo.png
    int requestListLimit = 100;
    // How long a request may wait for the database, counted from its arrival: well inside the
    // app's time-outs (8 s to list, 10 s to send), so that the app always hears the outcome.
    std::chrono::milliseconds storeWait{4000};
};

// The access log (one line per request on stdout) and the JSON error bodies of both listeners.
HttpHooks accessLogAndErrors();

// /fm/api/..., /fm-logo.png and a small index page.
std::shared_ptr<HttpRoutes> apiRoutes(const NetworkData& data, RequestStore& store,
                                      const ServerConfig& config);

// /api/stream/statuses, /fm-logo.png and a one-line index.
std::shared_ptr<HttpRoutes> streamRoutes(const NetworkData& data, const ServerConfig& config);

}  // namespace olvani::net
