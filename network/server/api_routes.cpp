/*
 * Builds the route tables of two listeners and the hooks that log requests and give errors a JSON
 * body. Fixed content such as the station list, schedule and logo is prepared once at set-up and
 * copied into its handler. The song requests, Spotify look-up, weather and stream status are
 * worked out for each request from the store, the loaded data or the Icecast server. Handlers
 * write through a few send helpers, so JSON errors share one shape, an object with a single
 * "error" text in German.
 */
#include "api_routes.h"

#include <cstdio>
#include <ctime>
#include <mutex>

#include "spotify.h"
#include "status_fetcher.h"
#include "stream_status.h"
#include "text.h"
#include "weather.h"

namespace olvani::net {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

// Appends its header instead of replacing one, so a handler calls this once per response and
// returns straight after an error.
void sendJson(HttpResponse& res, int status, const nlohmann::json& body) {
    res.status = status;
    res.headers.emplace_back("Cache-Control", "no-store");
    res.contentType = kJson;
    // The replace handler turns invalid UTF-8 into the replacement character. With the default
    // strict handler dump() would throw on such text, and no response body would be set.
    res.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void sendError(HttpResponse& res, int status, const std::string& message) {
    sendJson(res, status, {{"error", message}});
}

// Also supplies the text for errors the handlers raise themselves, such as 502 and 503. A code
// without its own case still gets a body: 418 gives "Fehler 418."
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
        case 431:
            return "Kopfzeilen der Anfrage zu groß.";
        case 500:
            return "Interner Serverfehler.";
        case 502:
            return "Stream-Server nicht erreichbar.";
        case 503:
            return "Der Server ist gerade ausgelastet. Bitte versuche es gleich noch einmal.";
        default:
            return "Fehler " + std::to_string(status) + ".";
    }
}

void sendBusy(HttpResponse& res, const std::string& message) {
    sendError(res, 503, message);
    // Retry-After counts in seconds, so a client that honours it waits two seconds before it tries
    // again.
    res.headers.emplace_back("Retry-After", "2");
}

// Leaves the status as it is in the response and adds no Cache-Control header, unlike sendJson.
void sendBytes(HttpResponse& res, const std::string& body, const char* type) {
    res.contentType = type;
    res.body = body;
}

}  // namespace

HttpHooks accessLogAndErrors() {
    HttpHooks hooks;
    // Reads the status already set on the response, so that must be in place before the hook runs;
    // the body and content type are overwritten.
    hooks.errorPage = [](HttpResponse& res) {
        sendError(res, res.status, germanReason(res.status));
    };
    hooks.log = [](const HttpRequest& req, const HttpResponse& res) {
        // One mutex serves every copy of this hook, even those from separate calls of the
        // enclosing function, so a line and its flush stay together across threads.
        static std::mutex logMutex;
        // The time is taken before the lock, so under load neighbouring lines can be slightly out
        // of time order.
        const std::time_t t = std::time(nullptr);
        std::tm tm{};
        gmtime_r(&t, &tm);
        // The format yields 20 characters plus the terminating NUL, which fits in 32.
        char when[32];
        std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &tm);
        std::lock_guard lock(logMutex);
        // The listener name is printed by length because its data need not end in a NUL.
        std::printf("%s %.*s %s %s %s %d %zu\n", when, static_cast<int>(req.listener.size()),
                    req.listener.data(), req.remoteAddr.c_str(), loggable(req.method).c_str(),
                    loggable(req.path).c_str(), res.status, res.body.size());
        // Stdout is fully buffered when it goes to a file or pipe; without the flush, lines would
        // appear late and in blocks.
        std::fflush(stdout);
    };
    return hooks;
}

// The handlers keep references to data and store, so both must outlive the returned routes, and
// data must not change while they serve, since it is read without a lock. Everything needed from
// config is copied, so config may go away after the call.
std::shared_ptr<HttpRoutes> apiRoutes(const NetworkData& data, RequestStore& store,
                                      const ServerConfig& config) {
    auto routes = std::make_shared<HttpRoutes>();
    routes->add("GET", "/", [](const HttpRequest&, HttpResponse& res) {
        sendBytes(
            res,
            "<!doctype html><html lang=\"de\"><meta charset=\"utf-8\"><title>Olvani FM</title>"
            "<h1>Olvani FM</h1><p>Das lokale Radionetz läuft.</p></html>",
            "text/html; charset=utf-8");
    });

    nlohmann::json stations = nlohmann::json::array();
    for (const auto& s : data.stations) {
        // The mount begins with "/", which the loader checks, so the base address must not end in
        // one. Each braced pair with a string first makes the whole list a JSON object, not an
        // array.
        stations.push_back({{"id", s.id},
                            {"name", s.name},
                            {"genre", s.genre},
                            {"availability", s.availability},
                            {"streamUrl", config.streamBaseUrl + s.mount}});
    }
    const std::string stationsBody = nlohmann::json{{"stations", stations}}.dump();
    routes->add("GET", "/fm/api/stations", [stationsBody](const HttpRequest&, HttpResponse& res) {
        sendBytes(res, stationsBody, kJson);
    });

    const std::string scheduleBody = data.schedule.dump();
    routes->add("GET", "/fm/api/schedule", [scheduleBody](const HttpRequest&, HttpResponse& res) {
        sendBytes(res, scheduleBody, kJson);
    });

    const int limit = config.requestListLimit;
    const auto wait = config.storeWait;
    routes->add(
        "GET", "/fm/api/requests",
        [&store, limit, wait](const HttpRequest& req, HttpResponse& res) {
            try {
                // The deadline counts from arrival, not from here: with a 4000 ms wait, a request
                // that has already queued for 1500 ms has 2500 ms left for the database.
                sendJson(res, 200, store.list(limit, req.arrived + wait));
            } catch (const StoreBusy& e) {
                std::fprintf(stderr, "request list: database busy: %s\n", e.what());
                sendBusy(res, germanReason(503));
            }
        },
        HttpWork::Blocking);
    routes->add(
        "POST", "/fm/api/requests",
        [&store, wait](const HttpRequest& req, HttpResponse& res) {
            // A raw NUL byte can never be part of JSON text; the parser would take it for the
            // end of the input and ignore whatever follows.
            const auto body = req.body.find('\0') == std::string::npos
                                  ? nlohmann::json::parse(req.body, nullptr, false)
                                  : nlohmann::json(nlohmann::json::value_t::discarded);
            // Parsing runs with exceptions off, so bad JSON arrives here as a discarded value, the
            // same value the NUL check produces.
            if (body.is_discarded()) {
                sendError(res, 400, "Ungültige Anfrage: der Inhalt ist kein gültiges JSON.");
                return;
            }
            const RequestCheck check = checkRequestBody(body);
            // Without a request the check carries the reason, which goes to the client unchanged.
            if (!check.request) {
                sendError(res, 400, check.error);
                return;
            }
            try {
                sendJson(res, 201, store.add(*check.request, req.arrived + wait));
            } catch (const StoreBusy& e) {
                // The database's own message goes to the error log only; the client is told in
                // German that nothing was stored, so sending again is right.
                std::fprintf(stderr, "song request not stored: database busy: %s\n", e.what());
                sendBusy(res,
                         "Der Server ist gerade ausgelastet, dein Musikwunsch wurde nicht "
                         "gespeichert. Bitte sende ihn gleich noch einmal.");
            }
        },
        HttpWork::Blocking);

    routes->add("GET", "/fm/api/spotify", [&data](const HttpRequest& req, HttpResponse& res) {
        // A missing parameter, an empty one and one of blanks only all end up as the empty string
        // and get the same answer.
        const std::string url = trimBlank(req.param("url").value_or(""));
        if (url.empty()) {
            sendError(res, 400, "Bitte einen Spotify-Link angeben.");
            return;
        }
        // The length is tested first, so a link of 1001 bytes is never parsed and is answered like
        // any other invalid link.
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
    });

    routes->add("GET", "/fm/api/weather/germany", [&data](const HttpRequest&, HttpResponse& res) {
        // The clock is read for each request, so the weather follows the current time, not that of
        // set-up.
        sendJson(res, 200, germanyWeather(data, std::time(nullptr)));
    });
    routes->add("GET", "/fm/api/weather", [&data](const HttpRequest& req, HttpResponse& res) {
        const std::string city = req.param("city").value_or("");
        if (city.empty()) {
            sendError(res, 400, "Bitte eine Stadt angeben.");
            return;
        }
        // The name must match the key byte for byte, including case and umlauts; blanks are not
        // trimmed here.
        const auto it = data.stateCities.find(city);
        if (it == data.stateCities.end()) {
            sendError(res, 404, "Stadt nicht gefunden.");
            return;
        }
        sendJson(res, 200, cityWeather(it->second, std::time(nullptr)));
    });

    const std::string logo = config.logo;
    routes->add("GET", "/fm-logo.png", [logo](const HttpRequest&, HttpResponse& res) {
        sendBytes(res, logo, "image/png");
    });
    return routes;
}

std::shared_ptr<HttpRoutes> streamRoutes(const NetworkData& data, const ServerConfig& config) {
    auto routes = std::make_shared<HttpRoutes>();
    routes->add("GET", "/", [](const HttpRequest&, HttpResponse& res) {
        sendBytes(res, "Olvani FM Stream-Server\n", "text/plain; charset=utf-8");
    });
    // One fetcher is shared by all requests and owned by the handler, so it lives as long as the
    // routes do. The data is held by reference and must outlive them.
    auto fetcher = std::make_shared<IcecastStatusFetcher>(config.icecastHost, config.icecastPort);
    routes->add(
        "GET", "/api/stream/statuses",
        [&data, fetcher](const HttpRequest&, HttpResponse& res) {
            const auto body = fetcher->fetch();
            // No answer from Icecast and an answer that is not JSON both give 502, but with
            // different texts, so the two cases can be told apart.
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
        },
        HttpWork::Blocking);
    const std::string logo = config.logo;
    routes->add("GET", "/fm-logo.png", [logo](const HttpRequest&, HttpResponse& res) {
        sendBytes(res, logo, "image/png");
    });
    return routes;
}

}  // namespace olvani::net
