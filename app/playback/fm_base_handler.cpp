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
    _announceWantPlaying();
    _updateSilence();
    publishPlaybackState(_stateNow());
}

// Screens write wantPlaying directly; the handler announces it with its own next
// command or player event.
void FmBaseHandler::_announceWantPlaying() {
    if (_announcedWantPlaying == wantPlaying) return;
    _announcedWantPlaying = wantPlaying;
    emit wantPlayingChanged(wantPlaying);
    _updateSilence();
}

PlaybackState FmBaseHandler::_stateNow() const {
    PlaybackState state;
    state.controls = {_player->playing() ? MediaControl::pause() : MediaControl::play(),
                      MediaControl::stop()};
    state.systemActions = {MediaAction::play, MediaAction::pause, MediaAction::stop};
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
    // A station chosen starts afresh: its own back-off from 1 s, nothing pending from
    // the one before.
    if (_reconnectTimer) _reconnectTimer->stop();
    _reconnectAttempts = 0;
    _heardStation = false;
    _endReconnect();
    _publishMediaItem(u"Olvani FM · " + station.genre, station.name);
    return _start(station.streamUrl);
}

QFuture<void> FmBaseHandler::play() {
    if (!_station || !_streamUrl) {
        emit stationWanted();
        return QtFuture::makeReadyFuture();
    }
    // Playing, connecting or waiting to reconnect: nothing to start, but a listener who
    // presses Play while the handler waits out its back-off gets the attempt now. Held by
    // an interruption: the listener's Play resumes now.
    if (wantPlaying && !_resumeAfterInterruption) {
        reconnectNow();
        return QtFuture::makeReadyFuture();
    }
    _resumeAfterInterruption = false;
    _interruptedAt.reset();
    wantPlaying = true;
    _announceWantPlaying();
    return _start(*_streamUrl);
}

QFuture<void> FmBaseHandler::_start(const QString& url) {
    _streamUrl = url;
    _starting = true;
    const quint64 number = ++_startNumber;
    QFuture<void> started;
    if (_loadedUrl != url) {
        // Stop and load at once, and while the stream is on its way ask for play as
        // well: the pipeline then goes on from preroll to sound by itself instead of
        // waiting for this thread between the two (the first sound of a click depends
        // on it). A listener who pauses during the load turns that request back. A stream
        // connected ahead may be ready at once.
        _player->stop();
        QFuture<void> loaded = _player->setUrl(url);
        QFuture<void> playing = QtFuture::makeReadyFuture();
        if (wantPlaying && _player->processingState() != ProcessingState::idle)
            playing = _player->play();
        started = loaded
                      .then(this,
                            [this, url, playing] {
                                _loadedUrl = url;
                                return playing;
                            })
                      .unwrap();
    } else {
        // The stream is loaded already: only the play request, while playback is wanted.
        started = wantPlaying ? _player->play() : QtFuture::makeReadyFuture();
    }
    return started
        .onFailed(this,
                  [this, number](const std::exception& error) {
                      const auto* failed = dynamic_cast<const PlayerException*>(&error);
                      _onStartFailed(number, failed ? failed->code() : 0,
                                     QString::fromUtf8(error.what()));
                  })
        .onFailed(this, [this, number] { _onStartFailed(number, 0, u"unknown error"_qs); })
        .then(this, [this, number] {
            if (number == _startNumber) _starting = false;
        });
}

QFuture<void> FmBaseHandler::pause() {
    wantPlaying = false;
    _resumeAfterInterruption = false;
    if (_reconnectTimer) _reconnectTimer->stop();
    _endReconnect();
    _announceWantPlaying();
    return _player->pause();
}

QFuture<void> FmBaseHandler::stop() {
    wantPlaying = false;
    _resumeAfterInterruption = false;
    if (_reconnectTimer) _reconnectTimer->stop();
    _endReconnect();
    _loadedUrl.reset();
    _announceWantPlaying();
    return _player->stop().then(this, [this] { return BaseAudioHandler::stop(); }).unwrap();
}

void FmBaseHandler::skipToNext() {
    emit stationStepWanted(1);
}

void FmBaseHandler::skipToPrevious() {
    emit stationStepWanted(-1);
}

void FmBaseHandler::setCanSkip(bool canSkip) {
    if (_canSkip == canSkip) return;
    _canSkip = canSkip;
    emit canSkipChanged(canSkip);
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

}  // namespace olvani
