// The song requests on the API: the list, sending one, and resolving a Spotify
// link into artist and title. The service owns the HTTP client and each
// request's time-out; the requests tab's state reads the answers and says what
// they mean.
#pragma once

#include "core/song_requests.h"
#include "data/http_client.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <chrono>

namespace olvani {

Q_DECLARE_LOGGING_CATEGORY(lcRequests)

struct SongRequestConfig {
    QString apiBaseUrl;  // empty: the build constant
    std::chrono::milliseconds listTimeout{8'000};
    std::chrono::milliseconds submitTimeout{10'000};
    std::chrono::milliseconds spotifyTimeout{15'000};
    qint64 maxBodyBytes = 4 * 1024 * 1024;
};

class SongRequestService : public QObject {
    Q_OBJECT
public:
    explicit SongRequestService(SongRequestConfig config = {}, QObject* parent = nullptr);

    const SongRequestConfig& config() const { return _config; }

    // GET /fm/api/requests; 200 is a success.
    QFuture<HttpResult> loadRequests();
    // POST /fm/api/requests with the form as JSON; 201 is a success.
    QFuture<HttpResult> submitRequest(const RequestForm& form);
    // GET /fm/api/spotify?url=<link>; 200 is a success.
    QFuture<HttpResult> resolveSpotify(const QString& link);

private:
    HttpRequestOptions _options(std::chrono::milliseconds timeout) const;

    SongRequestConfig _config;
    HttpClient* _http;
};

}  // namespace olvani
