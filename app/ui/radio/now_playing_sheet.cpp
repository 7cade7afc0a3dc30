/*
 * Presents the session's selected station for the sheet and turns a listener trend into table
 * rows. Service, reconnect and player events arrive as signals; the getters then read station and
 * status afresh, so only the play state is cached here. Playback commands go through the bar and
 * do nothing without one, while the favourite goes straight to the service. Nothing is connected
 * until componentComplete(), so bar and initial play state can be set in any order before it. The
 * trend table gets its samples through a signal and doesn't follow the station afterwards.
 */
#include "ui/radio/now_playing_sheet.h"

#include "core/station_art.h"
#include "playback/fm_base_handler.h"
#include "ui/radio/copy_track.h"
#include "ui/shared/haptics.h"
#include "ui/ui_log.h"

#include <algorithm>

namespace olvani {

const QString NowPlayingSheetState::connectingText = QStringLiteral("Verbinde mit dem Stream …");
const QString NowPlayingSheetState::liveStreamText = QStringLiteral("Live-Stream");

NowPlayingSheetState::NowPlayingSheetState(QObject* parent) : QObject(parent) {}

// A connection that was never made tests false, so a sheet that was not completed skips both.
// Disconnecting here stops further callbacks before the members are destroyed.
NowPlayingSheetState::~NowPlayingSheetState() {
    if (_playerSub) disconnect(_playerSub);
    if (_volumeSub) disconnect(_volumeSub);
}

void NowPlayingSheetState::setBar(MiniPlayerBarState* bar) {
    if (bar == _bar) return;
    _bar = bar;
    emit barChanged();
}

// Only stores the value; componentComplete() applies it once, so a later change does not alter the
// play state shown.
void NowPlayingSheetState::setInitialPlayState(PlayState state) {
    if (state == _initialPlayState) return;
    _initialPlayState = state;
    emit initialPlayStateChanged();
}

void NowPlayingSheetState::componentComplete() {
    // Bindings read the state before this point: tell them it changed.
    if (_playState != _initialPlayState) {
        // Applied before the player subscription below, so the initial state cannot overwrite a
        // state the player reported.
        _playState = _initialPlayState;
        emit playStateChanged();
    }
    _session = RadioSession::instance();
    if (!_session) {
        qCWarning(lcUi) << "no radio session: the now-playing sheet shows nothing";
        return;
    }
    connect(_session->service(), &LiveRadioService::changed, this,
            &NowPlayingSheetState::_onServiceChanged);
    // Getters returned empty values until the session was set, so the bindings are told to read
    // again.
    _onServiceChanged();
    _volumeSub =
        connect(_session, &RadioSession::volumeChanged, this, &NowPlayingSheetState::volumeChanged);
    // The handler of this moment; the sheet does not follow a later one.
    if (FmBaseHandler* handler = _session->handler()) {
        _playerSub = handler->player()->subscribePlayerState(
            this, [this](PlayerState state) { _onPlayerState(state); });
    }
    // The reconnect line counts down; the connection dies with this state.
    connect(_session, &RadioSession::reconnectChanged, this, &NowPlayingSheetState::viewChanged);
    emit volumeChanged();
}

void NowPlayingSheetState::_onServiceChanged() {
    emit viewChanged();
}

// A result implies a live session, which is why callers that hold a station use service() without
// checking it.
std::optional<Station> NowPlayingSheetState::_station() const {
    return _session ? _session->selectedStation() : std::nullopt;
}

QString NowPlayingSheetState::stationId() const {
    const std::optional<Station> station = _station();
    return station ? station->id : QString();
}

QString NowPlayingSheetState::name() const {
    const std::optional<Station> station = _station();
    return station ? station->name : QString();
}

QString NowPlayingSheetState::genre() const {
    const std::optional<Station> station = _station();
    return station ? station->genre : QString();
}

// Events that map to the same play state stop here, so bindings are not re-evaluated for nothing.
void NowPlayingSheetState::_onPlayerState(const PlayerState& state) {
    const PlayState mapped = mapPlayerState(state);
    if (mapped == _playState) return;
    _playState = mapped;
    emit playStateChanged();
    emit viewChanged();  // the now-playing text shows the connecting state
}

std::optional<LiveStatus> NowPlayingSheetState::_status() const {
    const std::optional<Station> station = _station();
    if (!station) return std::nullopt;
    return service()->statusOf(station->id);
}

bool NowPlayingSheetState::favourite() const {
    const std::optional<Station> station = _station();
    return station && service()->favouriteId() == station->id;
}

// The line a reconnect under way shows in place of the track; empty without one.
QString NowPlayingSheetState::_reconnectLine() const {
    return _session ? _session->reconnectText() : QString();
}

// Connecting outranks a known track, so an old title is not shown while the stream is loading.
// Track is returned only when the status has a display text; nowPlaying() and format() rely on
// that when they dereference _status().
NowPlayingSheetState::NowPlayingKind NowPlayingSheetState::nowPlayingKind() const {
    if (buffering() || !_reconnectLine().isEmpty()) return NowPlayingKind::Connecting;
    const std::optional<LiveStatus> status = _status();
    if (!status || !status->display()) return NowPlayingKind::Tagline;
    return NowPlayingKind::Track;
}

QString NowPlayingSheetState::nowPlaying() const {
    const std::optional<Station> station = _station();
    if (!station) return {};
    switch (nowPlayingKind()) {
        case NowPlayingKind::Connecting: {
            const QString reconnect = _reconnectLine();
            // The session's reconnect text is preferred because it is more specific than the
            // general connecting line.
            return reconnect.isEmpty() ? connectingText : reconnect;
        }
        case NowPlayingKind::Tagline:
            return station->tagline();
        case NowPlayingKind::Track:
            break;
    }
    return _status()->display().value_or(QString());
}

// Empty for the connecting line and the tagline, which have no stream format to describe.
QString NowPlayingSheetState::format() const {
    if (nowPlayingKind() != NowPlayingKind::Track) return {};
    const QString label = _status()->formatLabel();
    return label.isEmpty() ? liveStreamText : label;
}

// The first three chips are present for every station and show 0 without a status. Stereo needs
// exactly two channels and Peak a value above 0: 12 listeners, 128 kbps, 44100 Hz, two channels
// and a peak of 40 give five chips, ending in "Peak 40".
QVariantList NowPlayingSheetState::chips() const {
    if (!_station()) return {};
    const std::optional<LiveStatus> status = _status();
    auto chip = [](SheetChip kind, const QString& text) {
        return QVariantMap{{QStringLiteral("kind"), QVariant::fromValue(kind)},
                           {QStringLiteral("text"), text}};
    };
    QVariantList out;
    out << chip(SheetChip::Listeners, QString::number(status ? status->listeners : 0) + u" Hörer")
        << chip(SheetChip::Bitrate, QString::number(status ? status->bitrate : 0) + u" kbps")
        << chip(SheetChip::Samplerate, QString::number(status ? status->samplerate : 0) + u" Hz");
    if (status && status->channels == 2) out << chip(SheetChip::Stereo, QStringLiteral("Stereo"));
    if (status && status->listenersPeak > 0)
        out << chip(SheetChip::Peak, u"Peak " + QString::number(status->listenersPeak));
    return out;
}

QList<qreal> NowPlayingSheetState::trend() const {
    const std::optional<Station> station = _station();
    if (!station) return {};
    QList<qreal> out;
    for (const ListenerSample& sample : service()->trendOf(station->id))
        out << qreal(sample.listeners);
    return out;
}

// Takes at most the first three entries: five give three, two give two. A missing artist becomes
// an empty string, so QML always finds the key.
QVariantList NowPlayingSheetState::history() const {
    const std::optional<Station> station = _station();
    if (!station) return {};
    const QList<TrackPlay>& entries = service()->historyOf(station->id);
    QVariantList out;
    for (qsizetype i = 0; i < entries.size() && i < 3; ++i) {
        out << QVariantMap{{QStringLiteral("label"), entries[i].label()},
                           {QStringLiteral("shareText"), entries[i].shareText()},
                           {QStringLiteral("artist"), entries[i].artist.value_or(QString())},
                           {QStringLiteral("title"), entries[i].title}};
    }
    return out;
}

double NowPlayingSheetState::volume() const {
    return _session ? _session->volume() : 1.0;
}

void NowPlayingSheetState::togglePlay() {
    if (_bar) _bar->togglePlay();
}

void NowPlayingSheetState::stop() {
    if (_bar) _bar->stop();
}

// Clamps before both uses, so the sheet's memory and the player get the same value: 1.3 becomes
// 1.0 and -0.2 becomes 0.
void NowPlayingSheetState::setVolume(double volume) {
    volume = std::clamp(volume, 0.0, 1.0);
    _volume.set(volume);
    if (_bar) _bar->setVolume(volume);
}

void NowPlayingSheetState::toggleMute() {
    _volume.set(volume());  // the player's volume, whoever set it last
    // This changes only the sheet's memory; the bar call below changes the player, and the
    // displayed volume follows from the session's signal.
    const double next = _volume.toggleMute();
    if (_bar) _bar->setVolume(next);
}

void NowPlayingSheetState::toggleFavourite() {
    if (const std::optional<Station> station = _station()) service()->toggleFavourite(station->id);
}

// The qualified name reaches the free function; unqualified, this method would call itself.
void NowPlayingSheetState::copyTrack(const QString& shareText) {
    olvani::copyTrack(shareText);
}

void NowPlayingSheetState::openTuner() {
    if (_bar) _bar->openSecretTuner();
}

// Without a station or samples there is neither haptic feedback nor a request, so the view is not
// asked to open an empty table.
void NowPlayingSheetState::openTrendTable() {
    const std::optional<Station> station = _station();
    if (!station) return;
    const QList<ListenerSample>& samples = service()->trendOf(station->id);
    if (samples.isEmpty()) return;
    haptic(HapticKind::selectionClick);
    emit trendTableRequested(QVariant::fromValue(samples));
}

// ---------------------------------------------------------------- TrendTableModel

TrendTableModel::TrendTableModel(QObject* parent) : QAbstractListModel(parent) {}

// Rows and summary are rebuilt together inside the reset, so views never see new rows with old
// totals. A variant that cannot be converted to a sample list yields an empty table.
void TrendTableModel::setSamples(const QVariant& samples) {
    beginResetModel();
    _samples = samples.value<QList<ListenerSample>>();
    _table = buildTrendTable(_samples);
    endResetModel();
    emit samplesChanged();
}

// The list is flat: a valid parent is a row, and rows have no children.
int TrendTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_table.rows.size());
}

QVariant TrendTableModel::data(const QModelIndex& index, int role) const {
    // The upper check covers an index kept from before a reset to a shorter table.
    if (!index.isValid() || index.row() >= _table.rows.size()) return {};
    const TrendRow& row = _table.rows[index.row()];
    switch (role) {
        case TimeRole:
            return row.time;
        case ListenersRole:
            return row.listeners;
        case FractionRole:
            return row.fraction;
        case ShadedRole:
            return row.shaded;
        default:
            return {};
    }
}

// Delegates bind to these names, so renaming one here means changing the QML that uses it.
QHash<int, QByteArray> TrendTableModel::roleNames() const {
    return {{TimeRole, "time"},
            {ListenersRole, "listeners"},
            {FractionRole, "fraction"},
            {ShadedRole, "shaded"}};
}

}  // namespace olvani
