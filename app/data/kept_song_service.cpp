/*
 * Holds the kept songs in memory and mirrors them to a JSON file. The constructor loads the list;
 * keep() and remove() change it and go through _save(), which writes the whole list and then
 * signals the change.
 */
#include "data/kept_song_service.h"

#include "data/safe_file.h"

namespace olvani {

namespace {
// 500 songs of a few hundred bytes each, with room to spare.
constexpr qint64 maxFileBytes = 1024 * 1024;
}  // namespace

KeptSongService::KeptSongService(const QString& file, QObject* parent)
    : QObject(parent),
      _file(file.isEmpty() ? appDataFolder() + QStringLiteral("/kept-songs.json") : file,
            maxFileBytes, QStringLiteral("kept songs")) {
    if (const std::optional<QByteArray> data = _file.read()) {
        if (std::optional<QList<KeptSong>> read = keptSongsFromJson(*data))
            _songs = *read;
        else
            _file.setAside(QStringLiteral("not a list of songs"));
    }
}

void KeptSongService::keep(const KeptSong& song) {
    keepSong(_songs, song);
    _save();
}

void KeptSongService::remove(const QString& key) {
    // An unknown key causes neither a write nor a signal.
    if (removeKeptSong(_songs, key)) _save();
}

bool KeptSongService::exportTo(const QString& path, QString* error) const {
    return replaceFile(path, keptSongsText(_songs).toUtf8(), error);
}

void KeptSongService::_save() {
    _file.write(keptSongsToJson(_songs));
    emit songsChanged();
}

}  // namespace olvani
