#include "playback/fm_base_handler.h"

#include "olvani/build_config.h"
#include "playback/audio_log.h"

#include <algorithm>
#include <stdexcept>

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
    publishPlaybackState(_stateNow());
}

// Screens write wantPlaying directly; the handler announces it with its own next
// command or player event.
void FmBaseHandler::_announceWantPlaying() {
    if (_announcedWantPlaying == wantPlaying) return;
    _announcedWantPlaying = wantPlaying;
    emit wantPlayingChanged(wantPlaying);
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
    _publishMediaItem(u"Olvani FM · " + station.genre, station.name);
    return _start(station.streamUrl);
}

QFuture<void> FmBaseHandler::play() {
    if (!_station || !_streamUrl) {
        emit stationWanted();
        return QtFuture::makeReadyFuture();
    }
    // Playing, connecting or waiting to reconnect: nothing to start. Held by an
    // interruption: the listener's Play resumes now.
    if (wantPlaying && !_resumeAfterInterruption) return QtFuture::makeReadyFuture();
    _resumeAfterInterruption = false;
    _interruptedAt.reset();
    wantPlaying = true;
    _announceWantPlaying();
    return _start(*_streamUrl);
}

QFuture<void> FmBaseHandler::_start(const QString& url) {
    _streamUrl = url;
    _starting = true;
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
    _announceWantPlaying();
    return _player->pause();
}

QFuture<void> FmBaseHandler::stop() {
    wantPlaying = false;
    _resumeAfterInterruption = false;
    if (_reconnectTimer) _reconnectTimer->stop();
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

// Keeping the stream alive: reconnects with back-off after a dropout, pausing
// on interruptions and a noisy output, resuming when the app comes back.

void FmBaseHandler::_watchForDropouts() {
    connect(_player, &AudioPlayer::processingStateChanged, this, [this](ProcessingState state) {
        if (_lastProcessingState == state) return;  // repeats carry no news
        _lastProcessingState = state;
        // The stop of a start in progress passes through idle; that is no dropout.
        if (!wantPlaying || _starting) return;
        if (state == ProcessingState::idle || state == ProcessingState::completed)
            _scheduleReconnect();
    });
    connect(_player, &AudioPlayer::playbackError, this, [this](int code, const QString& message) {
        qCWarning(lcAudio).noquote() << u"stream error: " + QString::number(code) + u' ' + message;
        _scheduleReconnect();
    });
}

void FmBaseHandler::_scheduleReconnect() {
    if (!wantPlaying) return;
    if (_reconnectTimer && _reconnectTimer->isActive()) return;  // the pending one covers it
    _announceWantPlaying();
    _reconnectAttempts = std::clamp(_reconnectAttempts + 1, 1, 6);
    const int seconds = 1 << (_reconnectAttempts - 1);
    if (!_reconnectTimer) {
        _reconnectTimer = new QTimer(this);
        _reconnectTimer->setSingleShot(true);
        connect(_reconnectTimer, &QTimer::timeout, this, &FmBaseHandler::_onReconnectTimer);
    }
    _reconnectTimer->start(
        std::chrono::milliseconds(qRound64(seconds * 1000 * reconnectDelayScale)));
    qCInfo(lcAudio) << "reconnect" << _reconnectAttempts << "in" << seconds << "s";
    emit reconnectScheduled(_reconnectAttempts, seconds);
}

void FmBaseHandler::_onReconnectTimer() {
    // Also reached when the timeout is delivered by hand while the timer still runs.
    if (_reconnectTimer) _reconnectTimer->stop();
    if (!wantPlaying || !_streamUrl || _starting) return;
    const ProcessingState state = _player->processingState();
    if (_player->playing()) return;
    // Loading, buffering or ready: the player is on its way back by itself.
    if (state != ProcessingState::idle && state != ProcessingState::completed) return;
    _loadedUrl.reset();
    _start(*_streamUrl);
}

QFuture<void> FmBaseHandler::_attachSessionHandlers() {
    try {
        AudioSession* session = AudioSession::instance();
        if (!session) throw std::runtime_error("no audio session");
        connect(session, &AudioSession::becomingNoisy, this, &FmBaseHandler::_onBecomingNoisy);
        connect(session, &AudioSession::interruption, this,
                [this](InterruptionEvent event) { _onInterruption(event); });
        connect(session, &AudioSession::systemSleeping, this, &FmBaseHandler::_onSystemSleep);
    } catch (const std::exception& error) {
        qCWarning(lcAudio).noquote()
            << "attaching the audio-session handlers failed:" << error.what();
    }
    return QtFuture::makeReadyFuture();
}

// Headphones unplugged: whatever the listener had going (playing, connecting, waiting to
// reconnect, held by an interruption) pauses for good.
void FmBaseHandler::_onBecomingNoisy() {
    if (playbackActive()) pause();
}

void FmBaseHandler::_onInterruption(InterruptionEvent event) {
    if (event.type == AudioInterruptionType::duck) return;
    // Begin and end alike: the end of an interruption does not restart playback by itself.
    const bool active = playbackActive();
    _resumeAfterInterruption = active;
    _interruptedAt = clock();
    if (!active) return;
    // The player only: wantPlaying keeps its value. A buffering player stays paused when its
    // buffer is full again, and a pending reconnect waits for the resume.
    if (_reconnectTimer) _reconnectTimer->stop();
    _player->pause();
}

// The system's sleep is an interruption (see AudioSession). Waking up is what coming back
// to the foreground is after an interruption, timed from the moment the system went to
// sleep: a short nap resumes (reloading the stream after more than 10 s), a long one
// leaves playback paused.
void FmBaseHandler::_onSystemSleep(bool sleeping) {
    if (sleeping) {
        _sleptAt = clock();
        return;
    }
    const std::optional<QDateTime> sleptAt = std::exchange(_sleptAt, std::nullopt);
    if (!sleptAt || !_resumeAfterInterruption) return;
    qCInfo(lcAudio) << "the system woke up after" << sleptAt->secsTo(clock()) << "s";
    _interruptedAt = sleptAt;
    _onAppResumed();
}

void FmBaseHandler::reconnectNow() {
    if (!_reconnectTimer || !_reconnectTimer->isActive()) return;
    qCInfo(lcAudio) << "the network is back: reconnecting now instead of in"
                    << _reconnectTimer->remainingTime() << "ms";
    _onReconnectTimer();
}

void FmBaseHandler::_onAppResumed() {
    if (!_resumeAfterInterruption || !wantPlaying) return;
    if (!_interruptedAt) return;
    if (_interruptedAt->msecsTo(clock()) <= 180 * 1000) {
        _resumeInterrupted();
        return;
    }
    _resumeAfterInterruption = false;
    _interruptedAt.reset();
}

QFuture<void> FmBaseHandler::_resumeInterrupted() {
    _resumeAfterInterruption = false;
    if (!_streamUrl) return QtFuture::makeReadyFuture();
    const std::optional<QDateTime> interruptedAt = std::exchange(_interruptedAt, std::nullopt);
    wantPlaying = true;
    _announceWantPlaying();
    if (!interruptedAt || interruptedAt->msecsTo(clock()) > 10 * 1000) _loadedUrl.reset();
    return _start(*_streamUrl);
}

}  // namespace olvani
