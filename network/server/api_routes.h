// The HTTP routes of the two listeners: the REST API and the stream server's API.
#pragma once

#include <httplib.h>

#include <string>

#include "data_files.h"
#include "request_store.h"

namespace olvani::net {

struct ServerConfig {
    std::string icecastHost = "127.0.0.1";
    int icecastPort = 18472;
    std::string streamBaseUrl;  // public Icecast address, prefix of every "streamUrl"
    std::string logo;           // the PNG bytes of /fm-logo.png
    size_t maxBody = 16 * 1024;
    int requestListLimit = 100;
};

// Limits, access log and JSON error bodies shared by both listeners.
void configureCommon(httplib::Server& server, const ServerConfig& config, const char* logName);

// /fm/api/... and a small index page.
void addApiRoutes(httplib::Server& server, const NetworkData& data, RequestStore& store,
                  const ServerConfig& config);

// /api/stream/statuses and /fm-logo.png.
void addStreamRoutes(httplib::Server& server, const NetworkData& data, const ServerConfig& config);

}  // namespace olvani::net
