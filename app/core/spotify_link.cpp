/*
 * Handles both ends of resolving a Spotify link through the API. isSpotifyLink is the cheap test,
 * spotifyResolveUrl builds the request address with formEncode, and the answer's status decides
 * which reader fits its body. Both readers go through parseDocument and check the JSON types
 * themselves, so a wrong type ends in an error text or a fallback message.
 */
#include "core/spotify_link.h"

#include "core/documents.h"

#include <nlohmann/json.hpp>

namespace olvani {

bool isSpotifyLink(QStringView link) {
    return link.contains(u"spotify.com") || link.startsWith(u"spotify:") ||
           link.contains(u"open.spotify");
}

// A literal "+" is already "%2B" before the spaces are replaced, so the two stay distinct: "a b+c"
// becomes "a b%2Bc", then "a+b%2Bc".
QByteArray formEncode(const QString& text) {
    // Unreserved characters stay, a space becomes "+", every other byte of the UTF-8 form
    // is percent-encoded.
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral(" "), {}).replace(' ', '+');
}

QUrl spotifyResolveUrl(const QString& apiBase, const QString& link) {
    QUrl url(apiBase + QStringLiteral("/fm/api/spotify"));
    url.setQuery(QString::fromLatin1("url=" + formEncode(link)), QUrl::StrictMode);
    return url;
}

std::optional<SpotifyTrack> readSpotifyTrack(QByteArrayView body, QString* readError) {
    QString error;
    const std::optional<nlohmann::json> value = parseDocument(body, error);
    if (!value || !value->is_object()) {
        *readError = value ? QStringLiteral("answer is no JSON object")
                           : QStringLiteral("answer is no JSON: ") + error;
        return std::nullopt;
    }
    SpotifyTrack track;
    for (auto [key, target] : {std::pair{"artist", &track.artist}, {"title", &track.title}}) {
        const auto it = value->find(key);
        // A missing or null key is accepted and leaves its field empty; a wrong type fails the
        // whole read.
        if (it == value->end() || it->is_null()) continue;
        if (!it->is_string()) {
            *readError = QStringLiteral("\"%1\" is no text").arg(QLatin1String(key));
            return std::nullopt;
        }
        *target = QString::fromStdString(it->get<std::string>());
    }
    return track;
}

QString spotifyFailureMessage(int status, QByteArrayView body) {
    QString message = QStringLiteral("Fehler (%1)").arg(status);
    QString ignored;
    const std::optional<nlohmann::json> value = parseDocument(body, ignored);
    if (value && value->is_object()) {
        const auto it = value->find("error");
        if (it != value->end() && it->is_string())
            message = QString::fromStdString(it->get<std::string>());
    }
    return message;
}

}  // namespace olvani
