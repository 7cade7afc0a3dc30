/*
 * Turns kept songs into display texts, a search link and JSON, and edits the list that holds them.
 * Label, share text and key are borrowed from TrackPlay, so a kept song reads and compares like a
 * heard track. That shared key decides what counts as the same song when one is kept, removed or
 * looked up. Storage goes through toJson and fromJson, one object per song in list order.
 */
#include "core/kept_songs.h"

#include <nlohmann/json.hpp>

#include <QUrlQuery>

#include <algorithm>

namespace olvani {

using nlohmann::json;

namespace {

// Both times are keptAt merely to fill the record; the callers here use only label() and
// shareText(), which read neither.
TrackPlay asTrack(const KeptSong& song) {
    return TrackPlay{song.artist, song.title, song.keptAt, song.keptAt};
}

}  // namespace

QString KeptSong::label() const {
    return asTrack(*this).label();
}

QString KeptSong::shareText() const {
    return asTrack(*this).shareText();
}

QUrl KeptSong::spotifySearchUrl() const {
    const QString terms = artist ? *artist + u' ' + title : title;
    QUrl url(QStringLiteral("https://open.spotify.com/search/"));
    // The terms are one path segment: a "/" or "?" in a title must not leave it.
    url.setPath(url.path() + QString::fromLatin1(QUrl::toPercentEncoding(terms)),
                QUrl::StrictMode);
    return url;
}

QString KeptSong::keptLine() const {
    return stationName + QStringLiteral(" · ") + keptAt.toString(QStringLiteral("dd.MM. HH:mm"));
}

json KeptSong::toJson() const {
    json object{
        {"title", title.toStdString()},
        {"stationId", stationId.toStdString()},
        {"stationName", stationName.toStdString()},
        {"keptAt", keptAt.toString(Qt::ISODate).toStdString()},
    };
    object["artist"] = artist ? json(artist->toStdString()) : json(nullptr);
    return object;
}

std::optional<KeptSong> KeptSong::fromJson(const json& object) {
    if (!object.is_object()) return std::nullopt;
    KeptSong song;
    song.artist = clean(asStr(jsonMember(object, "artist")));
    song.title = asStr(jsonMember(object, "title"));
    song.stationId = asStr(jsonMember(object, "stationId"));
    song.stationName = asStr(jsonMember(object, "stationName"));
    song.keptAt = QDateTime::fromString(asStr(jsonMember(object, "keptAt")), Qt::ISODate);
    if (song.title.isEmpty() || !song.keptAt.isValid()) return std::nullopt;
    // A text without an offset already parses as local time; one with a Z or an offset is
    // converted here, because keptAt is held in local time.
    song.keptAt = song.keptAt.toLocalTime();
    return song;
}

void keepSong(QList<KeptSong>& songs, const KeptSong& song) {
    // Removing first moves a repeated song to the front instead of doubling it. With 500 other
    // songs the prepend makes 501, and the resize drops the last, which is the oldest.
    removeKeptSong(songs, song.key());
    songs.prepend(song);
    if (songs.size() > maxKeptSongs) songs.resize(maxKeptSongs);
}

bool removeKeptSong(QList<KeptSong>& songs, const QString& key) {
    return songs.removeIf([&](const KeptSong& s) { return s.key() == key; }) > 0;
}

bool isKept(const QList<KeptSong>& songs, const QString& key) {
    return std::any_of(songs.begin(), songs.end(),
                       [&](const KeptSong& s) { return s.key() == key; });
}

QString keptSongsText(const QList<KeptSong>& songs) {
    QString text = QStringLiteral("Gemerkte Songs – Olvani FM\n\n");
    for (const KeptSong& song : songs) {
        text += song.label() + QStringLiteral(" (") + song.stationName + QStringLiteral(", ") +
                song.keptAt.toString(QStringLiteral("dd.MM.yyyy HH:mm")) + QStringLiteral(")\n");
    }
    return text;
}

QByteArray keptSongsToJson(const QList<KeptSong>& songs) {
    json list = json::array();
    for (const KeptSong& song : songs) list.push_back(song.toJson());
    return QByteArray::fromStdString(list.dump(2));
}

std::optional<QList<KeptSong>> keptSongsFromJson(QByteArrayView document) {
    // With exceptions turned off, a malformed body parses to a discarded value, which is no array
    // and so yields none; an empty array yields an empty list.
    const json parsed = json::parse(document.begin(), document.end(), nullptr, false);
    if (!parsed.is_array()) return std::nullopt;
    QList<KeptSong> songs;
    for (const json& entry : parsed) {
        // Counts accepted songs, so skipped entries do not use up the limit.
        if (songs.size() == maxKeptSongs) break;
        if (std::optional<KeptSong> song = KeptSong::fromJson(entry)) songs << *song;
    }
    return songs;
}

}  // namespace olvani
