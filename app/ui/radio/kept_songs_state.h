// The kept songs in the views: the star that keeps (or lets go of) a track, and the list
// "Gemerkte Songs" with its per-song commands (copy, search on Spotify, remove) and the
// export as a text file. Both read and change the app's one KeptSongService.
#pragma once

#include "data/kept_song_service.h"
#include "ui/radio/radio_view_state.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>

namespace olvani {

// A star on one track: a heard track (artist and title given), or the track on air on the
// selected station (`followsCurrent`).
class KeptStar : public RadioViewState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString artist READ artist WRITE setArtist NOTIFY trackChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY trackChanged)
    Q_PROPERTY(bool followsCurrent READ followsCurrent WRITE setFollowsCurrent NOTIFY trackChanged)
    // False while there is no track to keep (a jingle, a tagline, no station).
    Q_PROPERTY(bool available READ available NOTIFY keptChanged)
    Q_PROPERTY(bool kept READ kept NOTIFY keptChanged)
    // "Merken: Miles – So What" or "Nicht mehr merken: …"
    Q_PROPERTY(QString actionName READ actionName NOTIFY keptChanged)
public:
    static const QString keptText;

    explicit KeptStar(QObject* parent = nullptr);

    QString artist() const { return _artist; }
    void setArtist(const QString& artist);
    QString title() const { return _title; }
    void setTitle(const QString& title);
    bool followsCurrent() const { return _followsCurrent; }
    void setFollowsCurrent(bool follows);

    bool available() const { return _song().has_value(); }
    bool kept() const;
    QString actionName() const;

    Q_INVOKABLE void toggle();

signals:
    void trackChanged();
    void keptChanged();

protected:
    void initState() override;
    void _rebuild() override;

private:
    std::optional<KeptSong> _song() const;

    QPointer<KeptSongService> _kept;
    QString _artist;
    QString _title;
    bool _followsCurrent = false;
};

// "Gemerkte Songs", newest first.
class KeptSongsModel : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Where the save dialog starts: the documents folder and "gemerkte-songs.txt" in it.
    Q_PROPERTY(QUrl suggestedFolder READ suggestedFolder CONSTANT)
    Q_PROPERTY(QUrl suggestedFile READ suggestedFile CONSTANT)
public:
    enum Role {
        LabelRole = Qt::UserRole + 1,  ///< "Artist – Title"
        LineRole,                      ///< "Olvani Rock · 31.12. 21:14"
        KeyRole,
    };

    static const QString exportedText;
    static const QString exportFailedText;

    explicit KeptSongsModel(QObject* parent = nullptr);

    int count() const { return int(_songs().size()); }
    static QUrl suggestedFolder();
    static QUrl suggestedFile();
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The share text to the clipboard, as a heard track's copy button does.
    Q_INVOKABLE void copy(int row);
    // The web search for artist and title, in the desktop's browser.
    Q_INVOKABLE void searchSpotify(int row);
    Q_INVOKABLE void remove(int row);
    // Writes the list as text to the file the desktop's dialog chose; toasts the outcome.
    Q_INVOKABLE bool exportTo(const QUrl& file);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void countChanged();

private:
    const QList<KeptSong>& _songs() const;
    const KeptSong* _at(int row) const;

    QPointer<KeptSongService> _kept;
};

}  // namespace olvani
