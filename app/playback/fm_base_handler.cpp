#include "playback/fm_base_handler.h"

#include "olvani/build_config.h"
#include "playback/audio_log.h"

namespace olvani {

namespace {

bool isBlank(const OptText& text) {
    return !text || text->trimmed().isEmpty();
}

}  // namespace

const QUrl& FmBaseHandler::_artUri() {
    static const QUrl uri(QString::fromUtf8(build::streamBaseUrl) + u"/fm-logo.png");
    return uri;
}

FmBaseHandler::FmBaseHandler(QObject* parent)
    : BaseAudioHandler(parent), _player(new AudioPlayer(this)) {
    _player->subscribePlayerState(this, [this](PlayerState state) { _onPlayerState(state); });

    MediaItem initial;
    initial.id = QStringLiteral("olvani");
    initial.title = QStringLiteral("Olvani FM");
    initial.artist = QStringLiteral("Live Radio");
    initial.artUri = _artUri();
    publishMediaItem(initial);

    _attachSessionHandlers();
    _watchForDropouts();
    AppLifecycleCallbacks callbacks;
    callbacks.onResume = [this] { _onAppResumed(); };
    _lifecycleListener = new AppLifecycleListener(this, std::move(callbacks));
}

FmBaseHandler::~FmBaseHandler() = default;

void FmBaseHandler::_onPlayerState(PlayerState state) {
    if (state.playing && state.processingState == ProcessingState::ready) _reconnectAttempts = 0;
    publishPlaybackState(_stateNow());
}

PlaybackState FmBaseHandler::_stateNow() const {
    PlaybackState state;
    state.controls = {_player->playing() ? MediaControl::pause() : MediaControl::play(),
                      MediaControl::stop()};
    state.systemActions = {MediaAction::play, MediaAction::pause, MediaAction::stop};
    state.compactActionIndices = {0, 1};
    state.processingState = _player->processingState();
    state.playing = _player->playing();
    state.updatePosition = _player->position();
    state.bufferedPosition = _player->bufferedPosition();
    state.speed = _player->speed();
    return state;
}

QFuture<void> FmBaseHandler::playStation(const Station& station) {
    wantPlaying = true;
    _station = station;
    _streamUrl = station.streamUrl;
    _publishMediaItem(u"Olvani FM · " + station.genre, station.name);
    return _start(station.streamUrl);
}

QFuture<void> FmBaseHandler::play() {
    if (!_station || !_streamUrl) return QtFuture::makeReadyFuture();
    wantPlaying = true;
    return _start(*_streamUrl);
}

QFuture<void> FmBaseHandler::_start(const QString& url) {
    _streamUrl = url;
    _starting = true;
    QFuture<void> loaded = QtFuture::makeReadyFuture();
    if (_loadedUrl != url) {
        loaded = _player->stop()
                     .then(this, [this, url] { return _player->setUrl(url); })
                     .unwrap()
                     .then(this, [this, url] { _loadedUrl = url; });
    }
    return loaded.then(this, [this] { return _player->play(); })
        .unwrap()
        .onFailed(this,
                  [this](const std::exception& error) {
                      qCWarning(lcAudio).noquote() << "audio _start error:" << error.what();
                      _loadedUrl.reset();
                      _scheduleReconnect();
                  })
        .onFailed(this,
                  [this] {
                      qCWarning(lcAudio) << "audio _start error: unknown error";
                      _loadedUrl.reset();
                      _scheduleReconnect();
                  })
        .then(this, [this] { _starting = false; });
}

QFuture<void> FmBaseHandler::pause() {
    wantPlaying = false;
    _resumeAfterInterruption = false;
    if (_reconnectTimer) _reconnectTimer->stop();
    return _player->pause();
}

QFuture<void> FmBaseHandler::stop() {
    wantPlaying = false;
    _resumeAfterInterruption = false;
    if (_reconnectTimer) _reconnectTimer->stop();
    _loadedUrl.reset();
    return _player->stop().then(this, [this] { return BaseAudioHandler::stop(); }).unwrap();
}

QFuture<void> FmBaseHandler::setVolume(double volume) {
    return _player->setVolume(volume);
}

void FmBaseHandler::updateNowPlaying(const OptText& title, const OptText& artist) {
    if (isBlank(title)) return;
    QStringList parts;
    if (!isBlank(artist)) parts << artist->trimmed();
    parts << (_station ? _station->name + u" · Olvani FM" : QStringLiteral("Olvani FM"));
    _publishMediaItem(parts.join(u" · "), title->trimmed());
}

void FmBaseHandler::_publishMediaItem(const QString& artist, const QString& title) {
    const auto current = mediaItem();
    if (current && current->title == title && current->artist == artist) return;
    MediaItem item;
    item.id = _streamUrl.value_or(QStringLiteral("olvani"));
    item.title = title;
    item.album = _station ? _station->name : QStringLiteral("Olvani FM");
    item.artist = artist;
    if (_station) item.genre = _station->genre;
    item.artUri = _artUri();
    publishMediaItem(item);
}

// Keeping the stream alive comes with reconnects and the session handlers;
// until then a failed start only forces the reload above.
void FmBaseHandler::_scheduleReconnect() {}

QFuture<void> FmBaseHandler::_attachSessionHandlers() {
    return QtFuture::makeReadyFuture();
}

void FmBaseHandler::_watchForDropouts() {}

void FmBaseHandler::_onAppResumed() {}

}  // namespace olvani
