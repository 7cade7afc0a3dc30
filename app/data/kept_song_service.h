// The songs the listener kept ("Gemerkte Songs"), newest first, kept in a file of the app's
// data folder and written on every change; exported as a text file where the listener chose.
#pragma once

#include "core/kept_songs.h"
#include "data/user_file.h"

#include <QList>
#include <QObject>

namespace olvani {

class KeptSongService : public QObject {
    Q_OBJECT
public:
    // Reads the file at `file` (by default kept-songs.json in the app's data folder).
    explicit KeptSongService(const QString& file = {}, QObject* parent = nullptr);

    const QList<KeptSong>& songs() const { return _songs; }
    bool isKept(const QString& key) const { return olvani::isKept(_songs, key); }
    // Keeps the song (first in the list); a song kept already moves to the top.
    void keep(const KeptSong& song);
    void remove(const QString& key);
    // Writes the list as text to `path` (atomically); false with `error` on failure.
    bool exportTo(const QString& path, QString* error) const;

signals:
    void songsChanged();

private:
    void _save();

    UserFile _file;
    QList<KeptSong> _songs;
};

}  // namespace olvani
