#include "playback/mpris.h"

#include "playback/audio_log.h"
#include "playback/audio_service.h"
#include "playback/fm_base_handler.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace olvani {

namespace {

// The signals have to come from the path the adaptors are exported at, or clients cannot match
// them to the player.
const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");

}  // namespace

MprisRoot::MprisRoot(AudioService* service) : QDBusAbstractAdaptor(service), _service(service) {}

bool MprisRoot::canRaise() const {
    return _service->config().canRaise;
}

QString MprisRoot::desktopEntry() const {
    return _service->config().desktopEntry;
}

void MprisRoot::Raise() {
    // The adaptor touches no window itself; whoever connects to raiseRequested does the raising.
    if (canRaise()) emit _service->raiseRequested();
}

MprisPlayer::MprisPlayer(AudioService* service) : QDBusAbstractAdaptor(service), _service(service) {
    _sentStatus = playbackStatus();
    _metadata = _metadataOf(handler()->mediaItem());
    connect(handler(), &BaseAudioHandler::mediaItemChanged, this, &MprisPlayer::_onMediaItem);
    connect(handler(), &BaseAudioHandler::playbackStateChanged, this,
            &MprisPlayer::_onPlaybackState);
    connect(handler(), &FmBaseHandler::wantPlayingChanged, this, &MprisPlayer::_onPlaybackState);
    connect(handler(), &FmBaseHandler::silentChanged, this, &MprisPlayer::_onPlaybackState);
    connect(handler()->player(), &AudioPlayer::volumeChanged, this, [this](double volume) {
        _emitChanged({{QStringLiteral("Volume"), volume}});
    });
    connect(handler(), &FmBaseHandler::canSkipChanged, this, [this](bool canSkip) {
        _emitChanged(
            {{QStringLiteral("CanGoNext"), canSkip}, {QStringLiteral("CanGoPrevious"), canSkip}});
    });
}

FmBaseHandler* MprisPlayer::handler() const {
    return _service->handler();
}

// The status as the listener hears it. While the listener wants audio that is connecting,
// buffering or on its way back the status stays "Playing" for a moment (every start has
// one), and turns "Paused" once that silence lasts (the handler's `silent`): a desktop's
// media panel then shows the play button over a station that is silent, and "Playing"
// comes back with the sound. The listener's intent stays: the reconnect goes on, and the
// panel's Play tries at once.
QString MprisPlayer::playbackStatus() const {
    const PlaybackState state = handler()->playbackState();
    if (handler()->wantPlaying)
        return handler()->silent() ? QStringLiteral("Paused") : QStringLiteral("Playing");
    if (state.playing) return QStringLiteral("Playing");
    if (state.processingState == ProcessingState::idle ||
        state.processingState == ProcessingState::completed)
        return QStringLiteral("Stopped");
    return QStringLiteral("Paused");
}

double MprisPlayer::volume() const {
    return handler()->player()->volume();
}

void MprisPlayer::setVolume(double volume) {
    handler()->setVolume(volume);
}

qlonglong MprisPlayer::position() const {
    // MPRIS counts positions in microseconds: 1.5 s becomes 1500000.
    return std::chrono::microseconds(handler()->player()->position()).count();
}

void MprisPlayer::Play() {
    handler()->play();
}

void MprisPlayer::Pause() {
    handler()->pause();
}

// Does what the panel's button shows: over a silent reconnect it shows Play, and Play
// tries at once.
void MprisPlayer::PlayPause() {
    if (playbackStatus() == u"Playing")
        handler()->pause();
    else
        handler()->play();
}

void MprisPlayer::Stop() {
    handler()->stop();
}

bool MprisPlayer::canSkip() const {
    return handler()->canSkip();
}

// Next and Previous do nothing while CanGoNext is false, as MPRIS asks.
void MprisPlayer::Next() {
    if (canSkip()) handler()->skipToNext();
}

void MprisPlayer::Previous() {
    if (canSkip()) handler()->skipToPrevious();
}

// Every published item is a new track for the desktop.
QVariantMap MprisPlayer::_metadataOf(const std::optional<MediaItem>& item) {
    QVariantMap metadata;
    // Returns before the counter is touched, so a missing item uses up no track number.
    if (!item) return metadata;
    // The counter rises with each item, so even an equal item published twice gets a new id; the
    // first one ends in /track/1.
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(u"/de/olvani/olvani_fm/track/" +
                                                        QString::number(++_trackNumber))));
    metadata.insert(QStringLiteral("xesam:title"), item->title);
    // MPRIS defines artist and genre as lists of strings but the album as a single string, hence
    // the different wrapping. Absent values leave their key out.
    if (item->artist) metadata.insert(QStringLiteral("xesam:artist"), QStringList{*item->artist});
    if (item->album) metadata.insert(QStringLiteral("xesam:album"), *item->album);
    if (item->genre) metadata.insert(QStringLiteral("xesam:genre"), QStringList{*item->genre});
    if (item->artUri.isValid())
        metadata.insert(QStringLiteral("mpris:artUrl"), item->artUri.toString());
    return metadata;
}

void MprisPlayer::_onMediaItem(const MediaItem& item) {
    // Stored before it is sent, so a client that reads Metadata on receiving the signal finds the
    // same track id in it.
    _metadata = _metadataOf(item);
    _emitChanged({{QStringLiteral("Metadata"), _metadata}});
}

void MprisPlayer::announce() {
    // Remembering what goes out here keeps the next _onPlaybackState from repeating the same
    // status.
    _sentStatus = playbackStatus();
    _emitChanged({{QStringLiteral("Metadata"), _metadata},
                  {QStringLiteral("PlaybackStatus"), _sentStatus},
                  {QStringLiteral("Volume"), volume()}});
}

void MprisPlayer::_onPlaybackState() {
    const QString status = playbackStatus();
    // Position and buffering updates arrive here too; most of the state can change without
    // changing the status word, and then the bus stays quiet.
    if (status == _sentStatus) return;
    _sentStatus = status;
    _emitChanged({{QStringLiteral("PlaybackStatus"), status}});
}

void MprisPlayer::_emitChanged(const QVariantMap& changed) {
    QDBusMessage signal =
        QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and the names of properties that changed
    // without a value being sent. The last list is empty because the values are included. Qt's
    // adaptors do not send this signal by themselves.
    signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << changed << QStringList();
    if (!_service->bus().send(signal)) qCWarning(lcAudio) << "mpris: PropertiesChanged not sent";
}

}  // namespace olvani
