// Songs a listener keeps ("Merken"): the track, the station it ran on and when it was kept.
// The list is newest first and holds at most 500 songs; a song is kept once (the same
// normalised artist and title as a heard track), so its star can show whether it is kept.
#pragma once

#include "core/live_data.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace olvani {

inline constexpr qsizetype maxKeptSongs = 500;

struct KeptSong {
    OptText artist;
    QString title;
    QString stationId;
    QString stationName;
    QDateTime keptAt;  // local time

    QString key() const { return TrackPlay::keyOf(artist, title); }
    // As a heard track reads: "Artist – Title", or the title alone.
    QString label() const;
    // The share text of a heard track.
    QString shareText() const;
    // The web search for artist and title on Spotify.
    QUrl spotifySearchUrl() const;
    // "Olvani Rock · 31.12. 21:14"
    QString keptLine() const;

    nlohmann::json toJson() const;
    static std::optional<KeptSong> fromJson(const nlohmann::json& object);
    bool operator==(const KeptSong&) const = default;
};

// The list operations. `keep` puts the song first (moving it there when it is kept already)
// and drops the oldest beyond 500; `remove` drops the song with that key.
void keepSong(QList<KeptSong>& songs, const KeptSong& song);
bool removeKeptSong(QList<KeptSong>& songs, const QString& key);
bool isKept(const QList<KeptSong>& songs, const QString& key);

// The list as a plain text file for export: one line per song, newest first.
QString keptSongsText(const QList<KeptSong>& songs);

QByteArray keptSongsToJson(const QList<KeptSong>& songs);
// None for a document that is not a list; entries that are no song are skipped, and at most
// the 500 newest are taken.
std::optional<QList<KeptSong>> keptSongsFromJson(QByteArrayView document);

}  // namespace olvani
