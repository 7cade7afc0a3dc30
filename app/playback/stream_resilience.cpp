// Keeping the stream alive, the part of FmBaseHandler that follows the stream after it
// started: reconnects with back-off after a dropout, probing a station that could not be
// reached so that the waiting attempt runs as soon as it answers again, telling silence
// from sound, pausing on interruptions and a noisy output, resuming when the app comes back.
#include "playback/audio_log.h"
#include "playback/fm_base_handler.h"

#include <algorithm>
#include <stdexcept>

namespace olvani {

namespace {

std::chrono::milliseconds scaled(std::chrono::milliseconds ms, double scale) {
    return std::chrono::milliseconds(qRound64(ms.count() * scale));
}

}  // namespace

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
    connect(_player, &AudioPlayer::soundFlowingChanged, this, &FmBaseHandler::_updateSilence);

    _countdown = new QTimer(this);
    _countdown->setInterval(1000);
    connect(_countdown, &QTimer::timeout, this, [this] {
        if (_countdown->interval() != 1000) _countdown->start(1000);
        emit reconnectTextChanged();
    });
    _probe = new StreamProbe(this);
    connect(_probe, &StreamProbe::answered, this, &FmBaseHandler::_onProbeAnswer);
    _probeTimer = new QTimer(this);
    _probeTimer->setSingleShot(true);
    connect(_probeTimer, &QTimer::timeout, this, [this] {
        if (_reconnect.waiting && _streamUrl) _probe->probe(*_streamUrl);
    });
    _silenceTimer = new QTimer(this);
    _silenceTimer->setSingleShot(true);
    connect(_silenceTimer, &QTimer::timeout, this, [this] {
        if (_silent) return;
        _silent = true;
        qCInfo(lcAudio) << "no sound for" << silenceGrace.count() << "ms while audio is wanted";
        emit silentChanged(true);
    });
}

void FmBaseHandler::_onStartFailed(quint64 number, int code, const QString& error) {
    // Stopped, or replaced by a later start (a switch while a station loads): that start
    // carries on, nothing failed.
    if (code == PlayerException::interrupted) {
        qCDebug(lcAudio).noquote() << "a start was overtaken by a later one:" << error;
        return;
    }
    qCWarning(lcAudio).noquote() << "audio _start error:" << error;
    if (number != _startNumber) return;
    _loadedUrl.reset();
    _scheduleReconnect();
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
    const auto delay = scaled(std::chrono::seconds(seconds), reconnectDelayScale);
    _reconnectTimer->start(delay);
    const StreamFailure& failure = _player->lastFailure();
    const StreamFault cause =
        failure.fault == StreamFault::none ? StreamFault::dropped : failure.fault;
    qCInfo(lcAudio).noquote() << QStringLiteral("reconnect %1 in %2 s (%3)")
                                     .arg(_reconnectAttempts)
                                     .arg(seconds)
                                     .arg(failure.text.isEmpty() ? u"stream lost"_qs
                                                                 : failure.text);
    if (!_outageSince) _outageSince = clock();
    _setReconnect({.active = true,
                   .waiting = true,
                   .attempt = _reconnectAttempts,
                   .nextAttemptAt = clock().addMSecs(delay.count()),
                   .cause = cause,
                   .heardStation = _heardStation});
    emit reconnectScheduled(_reconnectAttempts, seconds);
    _scheduleProbe();
}

void FmBaseHandler::_onReconnectTimer() {
    // Also reached when the timeout is delivered by hand while the timer still runs.
    if (_reconnectTimer) _reconnectTimer->stop();
    if (!wantPlaying || !_streamUrl || _starting) return;
    const ProcessingState state = _player->processingState();
    if (_player->playing()) return;
    // Loading, buffering or ready: the player is on its way back by itself.
    if (state != ProcessingState::idle && state != ProcessingState::completed) return;
    ReconnectStatus running = _reconnect;
    running.waiting = false;
    _setReconnect(running);
    _loadedUrl.reset();
    _start(*_streamUrl);
}

void FmBaseHandler::reconnectNow() {
    if (!_reconnectTimer || !_reconnectTimer->isActive()) return;
    qCInfo(lcAudio) << "reconnecting now instead of in" << _reconnectTimer->remainingTime() << "ms";
    _onReconnectTimer();
}

void FmBaseHandler::streamReportedLive(const QString& stationId) {
    if (!_reconnect.waiting || !serverOutOfReach(_reconnect.cause)) return;
    if (!_station || _station->id != stationId) return;
    qCInfo(lcAudio).noquote() << "the stream server lists" << stationId << "as live again";
    reconnectNow();
}

void FmBaseHandler::_setReconnect(const ReconnectStatus& status) {
    if (status.waiting) {
        // Ticks where the shown number of seconds changes.
        const qint64 left = clock().msecsTo(status.nextAttemptAt);
        _countdown->start(int(left > 0 ? left % 1000 + 1 : 1000));
    } else {
        _countdown->stop();
        _probeTimer->stop();
        _probe->cancel();
    }
    if (status == _reconnect) return;
    _reconnect = status;
    emit reconnectStateChanged();
    emit reconnectTextChanged();
}

void FmBaseHandler::_endReconnect() {
    _outageSince.reset();
    _setReconnect({});
}

// Probes lie on a grid of one interval that ends at the waiting attempt (the back-off
// delays are whole multiples of it), the first one interval after the attempt that failed:
// the stream server hears from this listener once per interval however long the station is
// gone, and a station that is back is found within one interval.
void FmBaseHandler::_scheduleProbe() {
    _probeTimer->stop();
    if (!_reconnect.waiting || !serverOutOfReach(_reconnect.cause) || !_streamUrl) return;
    if (!_reconnectTimer || !_reconnectTimer->isActive()) return;
    const bool longOutage =
        _outageSince &&
        _outageSince->msecsTo(clock()) >= std::chrono::milliseconds(kSlowProbingAfter).count();
    const qint64 interval =
        scaled(longOutage ? kSlowProbeInterval : kProbeInterval, probeIntervalScale).count();
    // A request answered a moment ago still counts as one interval back.
    const qint64 slack = interval / 8;
    const qint64 remaining = _reconnectTimer->remainingTime();
    const qint64 steps = (remaining - interval + slack) / interval;
    if (steps < 1) return;
    _probeTimer->start(std::chrono::milliseconds(remaining - steps * interval));
}

void FmBaseHandler::_onProbeAnswer(bool there, const QString& detail) {
    if (!_reconnect.waiting) return;
    if (!there) {
        qCDebug(lcAudio).noquote() << "the station is still out of reach:" << detail;
        _scheduleProbe();
        return;
    }
    qCInfo(lcAudio).noquote() << u"the station answers again (" + detail + u")";
    reconnectNow();
}

// Silence is wanted audio that does not come: connecting, buffering, waiting to reconnect,
// or a stream that plays and brings no sound. A moment of it is part of every start.
void FmBaseHandler::_updateSilence() {
    if (!_silenceTimer) return;  // the constructor's first state: nothing is wanted yet
    const bool sounding = _player->playing() && _player->soundFlowing();
    if (sounding) {
        // Heard again: as good as playing and ready for the back-off (a live stream can play
        // on with its queue below the mark, which the player reports as buffering).
        _reconnectAttempts = 0;
        _heardStation = true;
        if (_reconnect.active) {
            qCInfo(lcAudio) << "sound is back";
            _endReconnect();
        }
    }
    if (sounding || !wantPlaying) {
        _silenceTimer->stop();
        if (_silent) {
            _silent = false;
            emit silentChanged(false);
        }
        return;
    }
    if (!_silent && !_silenceTimer->isActive()) _silenceTimer->start(silenceGrace);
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
    _endReconnect();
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
