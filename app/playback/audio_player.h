// AudioPlayer: one network audio stream played through a GStreamer playbin.
//
// Every state the player reports comes from the pipeline's bus messages; the
// getters only read what the last message left behind. Audio goes to the
// desktop's default output unless a sink is chosen with setAudioSink().
//
// Each stream gets a pipeline of its own: stopping or replacing a stream hands
// its pipeline to a worker thread to be torn down, so the next stream starts at
// once. A play request made while a stream loads lets the pipeline go on from
// preroll to playing by itself.
#pragma once

#include "playback/stream_failure.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

namespace olvani {

enum class ProcessingState { idle, loading, buffering, ready, completed };

QString processingStateName(ProcessingState state);

// The pair the player-state stream carries.
struct PlayerState {
    bool playing = false;
    ProcessingState processingState = ProcessingState::idle;

    bool operator==(const PlayerState&) const = default;
};

// The error a failed load or play request completes with. The code groups the
// back end's error domains: 1000 core, 2000 library, 3000 resource, 4000
// stream, plus the back end's own code within its domain; 1 means "interrupted
// by a later request", 5 a stalled stream and 6 one that carries no audio
// (see StreamWatchdog).
class PlayerException : public std::runtime_error {
public:
    PlayerException(int code, const QString& message);
    int code() const { return _code; }
    QString message() const { return QString::fromUtf8(what()); }

    static constexpr int interrupted = 1;

private:
    int _code;
};

class AudioPlayer : public QObject {
    Q_OBJECT
public:
    // Initialises the media back end once per process; safe to call again.
    static void initBackend();

    explicit AudioPlayer(QObject* parent = nullptr);
    ~AudioPlayer() override;

    // A gst-launch description of the audio sink, e.g. "fakesink sync=true".
    // Empty: the desktop's default output. Takes effect with the next load.
    void setAudioSink(const QString& gstDescription);
    QString audioSink() const;

    // Stops playback and unloads the stream (keeping its address); the state becomes idle.
    QFuture<void> stop();
    // Loads one network source and prepares it (state loading, then buffering
    // or ready). Completes when the stream is ready to play; fails with a
    // PlayerException when it cannot be played or a later request interrupts it.
    QFuture<void> setUrl(const QString& url);
    // Completes as soon as playback has started or has failed (never fails
    // itself; failures arrive on playbackError and in the processing state).
    // After stop, the end of the stream or a failure it loads the address again.
    QFuture<void> play();
    QFuture<void> pause();
    QFuture<void> setVolume(double volume);  // 0.0 .. 1.0, clamped
    double volume() const;

    bool playing() const;
    ProcessingState processingState() const;
    PlayerState playerState() const;
    std::chrono::milliseconds position() const;
    std::chrono::milliseconds bufferedPosition() const;
    double speed() const;
    QString url() const;
    // Sound comes out of the decoder right now (checked a few times a second while the
    // stream should play; false otherwise).
    bool soundFlowing() const;
    // Why the last stream ended or failed: its fault and a log line naming it.
    const StreamFailure& lastFailure() const;

    // Opens `url` beside the current stream and buffers it without output, so that a later
    // setUrl(url) starts from that buffer instead of connecting. One such stream at a time:
    // another address replaces it. Nothing happens for the address that is loaded. What it
    // reads is bounded by the pipeline's queue; the rest waits in the connection, which the
    // server stops filling once it is full.
    void preconnect(const QString& url);
    // Closes the pre-connected stream, if any.
    void closePreconnect();
    // The address of the pre-connected stream; empty without one.
    QString preconnectedUrl() const;

    // The player-state stream: calls `listener` at once with the current
    // state, then on every change, until `context` dies or the returned
    // connection is disconnected.
    QMetaObject::Connection subscribePlayerState(QObject* context,
                                                 std::function<void(PlayerState)> listener);

signals:
    void playerStateChanged(olvani::PlayerState state);
    void processingStateChanged(olvani::ProcessingState state);
    void playbackError(int code, const QString& message);
    void volumeChanged(double volume);
    void soundFlowingChanged(bool flowing);

private:
    struct Private;
    std::unique_ptr<Private> d;
    friend struct Private;
};

}  // namespace olvani
