#include "api_routes.h"

#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>

#include "spotify.h"
#include "stream_status.h"
#include "weather.h"

namespace olvani::net {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

void sendJson(httplib::Response& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), kJson);
}

void sendError(httplib::Response& res, int status, const std::string& message) {
    sendJson(res, status, {{"error", message}});
}

std::string germanReason(int status) {
    switch (status) {
        case 400:
            return "Ungültige Anfrage.";
        case 404:
            return "Nicht gefunden.";
        case 405:
            return "Methode nicht erlaubt.";
        case 413:
            return "Anfrage zu groß.";
        case 414:
            return "Adresse zu lang.";
        case 500:
            return "Interner Serverfehler.";
        case 502:
            return "Stream-Server nicht erreichbar.";
        default:
            return "Fehler " + std::to_string(status) + ".";
    }
}

// Path for the access log: control characters escaped, length capped.
std::string loggable(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 200)) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (s.size() > 200) out += "...";
    return out;
}

std::mutex g_logMutex;

// Wraps a handler so that no exception leaves it; any fault becomes a JSON 500.
template <class F>
httplib::Server::Handler guarded(F f) {
    return [f](const httplib::Request& req, httplib::Response& res) {
        try {
            f(req, res);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "handler error on %s: %s\n", loggable(req.path).c_str(), e.what());
            sendError(res, 500, germanReason(500));
        }
    };
}

void methodNotAllowed(httplib::Server& server, const std::string& path) {
    auto h = [](const httplib::Request&, httplib::Response& res) {
        sendError(res, 405, germanReason(405));
    };
    server.Post(path, h);
    server.Put(path, h);
    server.Delete(path, h);
    server.Patch(path, h);
}

// Reads Icecast's status document for the statuses endpoint. Every caller gets a document
// whose fetch started after the call arrived; callers that arrive while such a fetch runs share
// it, so Icecast sees one status request at a time however many clients poll.
class IcecastStatusFetcher {
public:
    IcecastStatusFetcher(std::string host, int port) : _host(std::move(host)), _port(port) {}

    std::optional<std::string> fetch() {
        std::unique_lock lock(_mutex);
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

private:
    std::optional<std::string> download() const {
        httplib::Client cli(_host, _port);
        cli.set_connection_timeout(2, 0);
        cli.set_read_timeout(3, 0);
        cli.set_tcp_nodelay(true);
        const auto up = cli.Get("/status-json.xsl");
        if (!up || up->status != 200) return std::nullopt;
        return up->body;
    }

    const std::string _host;
    const int _port;
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _inFlight = false;
    uint64_t _started = 0;
    uint64_t _done = 0;
    std::optional<std::string> _last;
};

}  // namespace

void configureCommon(httplib::Server& server, const ServerConfig& config, const char* logName) {
    server.set_payload_max_length(config.maxBody);
    server.set_tcp_nodelay(true);
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    // One thread serves one connection at a time, keep-alive included; enough of them that a
    // few idle keep-alive clients do not hold up the rest.
    server.new_task_queue = [] { return new httplib::ThreadPool(48); };
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(5);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) sendError(res, res.status, germanReason(res.status));
    });
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            sendError(res, 500, germanReason(500));
        });
    const std::string name = logName;
    server.set_logger([name](const httplib::Request& req, const httplib::Response& res) {
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        std::lock_guard lock(g_logMutex);
        std::printf("%s %s %s %s %s %d %zu\n", when, name.c_str(), req.remote_addr.c_str(),
                    loggable(req.method).c_str(), loggable(req.path).c_str(), res.status,
                    res.body.size());
        std::fflush(stdout);
    });
}

void addApiRoutes(httplib::Server& server, const NetworkData& data, RequestStore& store,
                  const ServerConfig& config) {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(
            "<!doctype html><html lang=\"de\"><meta charset=\"utf-8\"><title>Olvani FM</title>"
            "<h1>Olvani FM</h1><p>Das lokale Radionetz läuft.</p></html>",
            "text/html; charset=utf-8");
    });

    nlohmann::json stations = nlohmann::json::array();
    for (const auto& s : data.stations) {
        stations.push_back({{"id", s.id},
                            {"name", s.name},
                            {"genre", s.genre},
                            {"availability", s.availability},
                            {"streamUrl", config.streamBaseUrl + s.mount}});
    }
    const std::string stationsBody = nlohmann::json{{"stations", stations}}.dump();
    server.Get("/fm/api/stations", [stationsBody](const httplib::Request&, httplib::Response& res) {
        res.set_content(stationsBody, kJson);
    });
    methodNotAllowed(server, "/fm/api/stations");

    const std::string scheduleBody = data.schedule.dump();
    server.Get("/fm/api/schedule", [scheduleBody](const httplib::Request&, httplib::Response& res) {
        res.set_content(scheduleBody, kJson);
    });
    methodNotAllowed(server, "/fm/api/schedule");

    const int limit = config.requestListLimit;
    server.Get("/fm/api/requests",
               guarded([&store, limit](const httplib::Request&, httplib::Response& res) {
                   sendJson(res, 200, store.list(limit));
               }));
    server.Post(
        "/fm/api/requests", guarded([&store](const httplib::Request& req, httplib::Response& res) {
            const auto body = nlohmann::json::parse(req.body, nullptr, false);
            if (body.is_discarded()) {
                sendError(res, 400, "Ungültige Anfrage: der Inhalt ist kein gültiges JSON.");
                return;
            }
            const RequestCheck check = checkRequestBody(body);
            if (!check.request) {
                sendError(res, 400, check.error);
                return;
            }
            sendJson(res, 201, store.add(*check.request));
        }));

    server.Get("/fm/api/spotify",
               guarded([&data](const httplib::Request& req, httplib::Response& res) {
                   const std::string url = req.get_param_value("url");
                   if (url.find_first_not_of(" \t\r\n") == std::string::npos) {
                       sendError(res, 400, "Bitte einen Spotify-Link angeben.");
                       return;
                   }
                   const auto id = url.size() <= 1000 ? spotifyTrackId(url) : std::nullopt;
                   if (!id) {
                       sendError(res, 400, "Kein gültiger Spotify-Track-Link.");
                       return;
                   }
                   const auto it = data.catalogue.find(*id);
                   if (it == data.catalogue.end()) {
                       sendError(res, 404, "Titel nicht im Katalog gefunden.");
                       return;
                   }
                   sendJson(res, 200, it->second);
               }));

    server.Get("/fm/api/weather/germany",
               guarded([&data](const httplib::Request&, httplib::Response& res) {
                   sendJson(res, 200, germanyWeather(data, std::time(nullptr)));
               }));
    server.Get("/fm/api/weather",
               guarded([&data](const httplib::Request& req, httplib::Response& res) {
                   if (!req.has_param("city") || req.get_param_value("city").empty()) {
                       sendError(res, 400, "Bitte eine Stadt angeben.");
                       return;
                   }
                   const auto it = data.stateCities.find(req.get_param_value("city"));
                   if (it == data.stateCities.end()) {
                       sendError(res, 404, "Stadt nicht gefunden.");
                       return;
                   }
                   sendJson(res, 200, cityWeather(it->second, std::time(nullptr)));
               }));

    const std::string logo = config.logo;
    server.Get("/fm-logo.png", [logo](const httplib::Request&, httplib::Response& res) {
        res.set_content(logo, "image/png");
    });
}

void addStreamRoutes(httplib::Server& server, const NetworkData& data, const ServerConfig& config) {
    server.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("Olvani FM Stream-Server\n", "text/plain; charset=utf-8");
    });
    auto fetcher = std::make_shared<IcecastStatusFetcher>(config.icecastHost, config.icecastPort);
    server.Get("/api/stream/statuses",
               guarded([&data, fetcher](const httplib::Request&, httplib::Response& res) {
                   const auto body = fetcher->fetch();
                   if (!body) {
                       sendError(res, 502, germanReason(502));
                       return;
                   }
                   const auto doc = nlohmann::json::parse(*body, nullptr, false);
                   if (doc.is_discarded()) {
                       sendError(res, 502, "Stream-Server lieferte keinen lesbaren Status.");
                       return;
                   }
                   sendJson(res, 200, buildStatuses(doc, data.stations));
               }));
    methodNotAllowed(server, "/api/stream/statuses");
    const std::string logo = config.logo;
    server.Get("/fm-logo.png", [logo](const httplib::Request&, httplib::Response& res) {
        res.set_content(logo, "image/png");
    });
}

}  // namespace olvani::net
