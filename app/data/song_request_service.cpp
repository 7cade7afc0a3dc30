/*
 * Sends the song request calls to the API. Each call joins its path to the base address settled in
 * the constructor, takes its own time-out and the shared body limit from _options(), and returns
 * the HTTP client's future without judging the answer.
 */
#include "data/song_request_service.h"

#include "core/spotify_link.h"
#include "data/service_base_url.h"
#include "olvani/build_config.h"

namespace olvani {

Q_LOGGING_CATEGORY(lcRequests, "olvani.requests")

SongRequestService::SongRequestService(SongRequestConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)), _http(new HttpClient(this)) {
    // Settled once, before any call: "base//" becomes "base", so the paths below can start with
    // their own slash.
    _config.apiBaseUrl = serviceBaseUrl(_config.apiBaseUrl, build::apiBaseUrl);
}

// Leaves successCodes at the client's default; submitRequest() replaces it, because there only 201
// counts.
HttpRequestOptions SongRequestService::_options(std::chrono::milliseconds timeout) const {
    HttpRequestOptions options;
    options.timeout = timeout;
    options.maxBodyBytes = _config.maxBodyBytes;
    return options;
}

QFuture<HttpResult> SongRequestService::loadRequests() {
    return _http->get(QUrl(_config.apiBaseUrl + QStringLiteral("/fm/api/requests")),
                      _options(_config.listTimeout));
}

QFuture<HttpResult> SongRequestService::submitRequest(const RequestForm& form) {
    HttpRequestOptions options = _options(_config.submitTimeout);
    options.successCodes = {201};
    options.contentType = QByteArrayLiteral("application/json");
    return _http->post(QUrl(_config.apiBaseUrl + QStringLiteral("/fm/api/requests")),
                       requestBody(form), options);
}

QFuture<HttpResult> SongRequestService::resolveSpotify(const QString& link) {
    const QUrl url = spotifyResolveUrl(_config.apiBaseUrl, link);
    // Logged fully encoded, so escaped characters in the link stay visible as such.
    qCDebug(lcRequests).noquote() << QStringLiteral("Spotify resolve: ") +
                                         url.toString(QUrl::FullyEncoded);
    return _http->get(url, _options(_config.spotifyTimeout));
}

}  // namespace olvani
