// A link to a track on Spotify that the API resolves into artist and title: the
// test a link must pass before it is sent, the request's address, and what the
// API's answers mean.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace olvani {

// An example track link of the web player, shown while the link field is empty.
inline constexpr QStringView spotifyLinkHint = u"https://open.spotify.com/track/...";

// Whether `link` (trimmed) looks like a Spotify link, tested in this order: it
// contains the web domain "spotify.com", it starts with the URI scheme
// "spotify:", or it contains the web player's host "open.spotify".
bool isSpotifyLink(QStringView link);

// The resolution request: `apiBase` + "/fm/api/spotify?url=" + the link,
// form-encoded (UTF-8 percent-encoding, a space as "+").
QUrl spotifyResolveUrl(const QString& apiBase, const QString& link);
// `text` form-encoded as a query value.
QByteArray formEncode(const QString& text);

struct SpotifyTrack {
    QString artist;  // empty when the answer has none (or null)
    QString title;
};

// The track of a 200 answer. None, with `readError` set, when the body is no JSON
// object or its "artist" or "title" is present, not null and no text.
std::optional<SpotifyTrack> readSpotifyTrack(QByteArrayView body, QString* readError);

// The message of an answer with another status: "Fehler (<status>)", or the
// answer's "error" text when the body is a JSON object that has one.
QString spotifyFailureMessage(int status, QByteArrayView body);

}  // namespace olvani
