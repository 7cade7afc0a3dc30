/*
 * Connects QML to the app's kept-song service through two types that hold no songs of their own.
 * KeptStar builds a candidate song from its properties or from the live status, and its answers
 * and its toggle all go through that one candidate. KeptSongsModel reads rows straight from the
 * service's list and sends commands back by song key. Both fetch the service during initialisation
 * and refresh on its songsChanged signal, so a change made in one view reaches the others. Without
 * the service the star reports nothing kept and the list is empty.
 */
#include "ui/radio/kept_songs_state.h"

#include "ui/app_globals.h"
#include "ui/radio/copy_track.h"
#include "ui/shared/toast_queue.h"
#include "ui/ui_log.h"

#include <QDesktopServices>
#include <QDir>
#include <QStandardPaths>

namespace olvani {

const QString KeptStar::keptText =
    QStringLiteral("Gemerkt – du findest ihn unter „Gemerkte Songs“");
const QString KeptSongsModel::exportedText = QStringLiteral("Liste gespeichert");
const QString KeptSongsModel::exportFailedText =
    QStringLiteral("Speichern hat nicht geklappt – versuch einen anderen Ort");

KeptStar::KeptStar(QObject* parent) : RadioViewState(parent) {}

// Fetches the service before the base class initialises, so kept() can already answer for whatever
// that step triggers.
void KeptStar::initState() {
    _kept = AppGlobals::instance()->keptSongs();
    if (_kept)
        connect(_kept, &KeptSongService::songsChanged, this, &KeptStar::keptChanged);
    else
        qCWarning(lcUi) << "no kept songs: the star keeps nothing";
    RadioViewState::initState();
}

// A rebuild may mean another station or another track on air, and available, kept and actionName
// depend on both, so they are announced again.
void KeptStar::_rebuild() {
    RadioViewState::_rebuild();
    emit keptChanged();
}

// Two signals are needed: artist itself notifies through trackChanged, while available, kept and
// actionName notify through keptChanged.
void KeptStar::setArtist(const QString& artist) {
    if (artist == _artist) return;
    _artist = artist;
    emit trackChanged();
    emit keptChanged();
}

void KeptStar::setTitle(const QString& title) {
    if (title == _title) return;
    _title = title;
    emit trackChanged();
    emit keptChanged();
}

// Switches the source _song() reads; the stored artist and title stay and count again once this is
// false.
void KeptStar::setFollowsCurrent(bool follows) {
    if (follows == _followsCurrent) return;
    _followsCurrent = follows;
    emit trackChanged();
    emit keptChanged();
}

// Builds the song the star stands for, or nothing when there is no station or no usable title.
// Both modes need a selected station, because its id and name go into the song.
std::optional<KeptSong> KeptStar::_song() const {
    const std::optional<Station> station = current();
    if (!station) return std::nullopt;
    KeptSong song;
    song.stationId = station->id;
    song.stationName = station->name;
    if (_followsCurrent) {
        // What the history would record: the track's title, not a jingle or an address.
        const std::optional<LiveStatus> status = service()->statusOf(station->id);
        if (!status) return std::nullopt;
        // The status's own title wins; the raw stream title is only the fallback.
        const OptText& title = status->title ? status->title : status->streamTitle;
        if (!title) return std::nullopt;
        song.title = title->trimmed();
        if (isJunk(song.title) || song.title.startsWith(u"http")) return std::nullopt;
        song.artist = status->artist ? clean(*status->artist) : std::nullopt;
    } else {
        // A given title is only trimmed, not checked for junk: "  So What " becomes "So What", and
        // one of blanks alone is rejected below.
        song.title = _title.trimmed();
        song.artist = clean(_artist);
    }
    if (song.title.isEmpty()) return std::nullopt;
    return song;
}

bool KeptStar::kept() const {
    const std::optional<KeptSong> song = _song();
    return song && _kept && _kept->isKept(song->key());
}

// Names what toggle() would do next; with no track it is the bare verb.
QString KeptStar::actionName() const {
    const std::optional<KeptSong> song = _song();
    if (!song) return QStringLiteral("Merken");
    return (kept() ? QStringLiteral("Nicht mehr merken: ") : QStringLiteral("Merken: ")) +
           song->label();
}

// Decides by asking the service at this moment, not by what the view last showed. Only keeping
// shows a toast; removing is silent.
void KeptStar::toggle() {
    std::optional<KeptSong> song = _song();
    if (!song || !_kept) return;
    if (_kept->isKept(song->key())) {
        _kept->remove(song->key());
        return;
    }
    // To the second, as the file keeps it.
    const QDateTime now = QDateTime::currentDateTime();
    // Subtracting the millisecond part turns 21:14:05.730 into 21:14:05.000.
    song->keptAt = now.addMSecs(-now.time().msec());
    _kept->keep(*song);
    ToastQueue::instance()->show(keptText, ToastQueue::Tone::Success);
}

KeptSongsModel::KeptSongsModel(QObject* parent) : QAbstractListModel(parent) {}

// Runs once QML has set up the element. Until then _kept is null and the list counts as empty.
void KeptSongsModel::componentComplete() {
    _kept = AppGlobals::instance()->keptSongs();
    if (!_kept) {
        qCWarning(lcUi) << "no kept songs: the list stays empty";
        return;
    }
    // The model has no copy to compare with, so it resets as a whole instead of reporting single
    // rows.
    connect(_kept, &KeptSongService::songsChanged, this, [this] {
        beginResetModel();
        endResetModel();
        emit countChanged();
    });
    // Views attached earlier saw zero rows; this reset makes them read the songs that were already
    // kept.
    beginResetModel();
    endResetModel();
    emit countChanged();
}

// The documents folder, or the home folder where there is none.
QUrl KeptSongsModel::suggestedFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(QDir(documents).exists() ? documents : QDir::homePath());
}

QUrl KeptSongsModel::suggestedFile() {
    return QUrl::fromLocalFile(suggestedFolder().toLocalFile() +
                               QStringLiteral("/gemerkte-songs.txt"));
}

// The static empty list lets this return a reference even without a service.
const QList<KeptSong>& KeptSongsModel::_songs() const {
    static const QList<KeptSong> none;
    return _kept ? _kept->songs() : none;
}

// Bounds check shared by data() and the row commands: a stale or negative row gives null and the
// caller does nothing. The pointer leads into the service's list, so use it at once and don't
// store it.
const KeptSong* KeptSongsModel::_at(int row) const {
    const QList<KeptSong>& songs = _songs();
    return row >= 0 && row < songs.size() ? &songs[row] : nullptr;
}

int KeptSongsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant KeptSongsModel::data(const QModelIndex& index, int role) const {
    const KeptSong* song = _at(index.row());
    if (!song) return {};
    switch (role) {
        case LabelRole:
            return song->label();
        case LineRole:
            return song->keptLine();
        case KeyRole:
            return song->key();
        default:
            return {};
    }
}

QHash<int, QByteArray> KeptSongsModel::roleNames() const {
    return {{LabelRole, "label"}, {LineRole, "line"}, {KeyRole, "key"}};
}

void KeptSongsModel::copy(int row) {
    if (const KeptSong* song = _at(row)) copyTrack(song->shareText());
}

void KeptSongsModel::searchSpotify(int row) {
    const KeptSong* song = _at(row);
    if (!song) return;
    if (!QDesktopServices::openUrl(song->spotifySearchUrl()))
        qCWarning(lcUi).noquote() << "the desktop opened no browser for"
                                  << song->spotifySearchUrl().toString();
}

void KeptSongsModel::remove(int row) {
    if (const KeptSong* song = _at(row)) _kept->remove(song->key());
}

// The checks run left to right, so without a service or with a URL that is not a local file
// nothing is written and the logged error text stays empty.
bool KeptSongsModel::exportTo(const QUrl& file) {
    QString error;
    const bool done = _kept && file.isLocalFile() && _kept->exportTo(file.toLocalFile(), &error);
    if (!done)
        qCWarning(lcUi).noquote() << "kept songs: export to" << file.toString() << "failed"
                                  << error;
    ToastQueue::instance()->show(done ? exportedText : exportFailedText,
                                 done ? ToastQueue::Tone::Success : ToastQueue::Tone::Error);
    return done;
}

}  // namespace olvani
