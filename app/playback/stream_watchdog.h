// StreamWatchdog: tells a stream that stays connected but brings no sound from one that
// plays. GStreamer's http source waits 15 s for data, then reconnects by itself three
// times without a word, and random bytes after valid MP3 decode to nothing while the
// pipeline keeps "playing"; to the listener all of that is silence.
//
// Pad probes count what passes the pipeline's network source (bytes) and its audio
// output (seconds of sound) on the streaming threads; a timer on the player's thread
// reads the counts while playback is wanted. A stream that decoded less than
// kMinSound of sound over the last kWindow is reported as stalled (no bytes came) or
// as carrying no audio (bytes came); one whose server sent something and then nothing
// for kQuiet while no sound flows (for kSilentBeforeQuiet at least), as stalled at once. Whether
// sound flows right now (what the desktop's media controls show) is read from the last kFlowWindow.
#pragma once

#include "playback/stream_failure.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>

namespace olvani {

class StreamWatchdog : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWindow{6000};
    static constexpr std::chrono::milliseconds kMinSound{2000};
    static constexpr std::chrono::milliseconds kFlowWindow{750};
    static constexpr std::chrono::milliseconds kMinFlow{250};
    static constexpr std::chrono::milliseconds kTick{250};
    // A stream whose server sent something and then nothing for this long while no sound
    // flows has stalled, whatever the window says.
    static constexpr std::chrono::milliseconds kQuiet{2500};
    static constexpr std::chrono::milliseconds kSilentBeforeQuiet{1000};

    // The player's codes for the two failures it reports.
    static constexpr int kStalledCode = 5;
    static constexpr int kNoAudioCode = 6;

    explicit StreamWatchdog(QObject* parent = nullptr);

    // Counts what a newly made pipeline passes, from its first element on; a pipeline
    // raced against another one is counted too, on its own.
    void attach(GstElement* playbin);
    // Reads the counts of this pipeline (attached before) from now on: the one that plays.
    void follow(GstElement* playbin);
    // Watching while a loaded stream should play; each start of watching starts the
    // window afresh.
    void setWatching(bool watching);
    bool flowing() const { return _flowing; }

signals:
    void flowingChanged(bool flowing);
    // Emitted once per watch; watching ends with it.
    void stalled(const olvani::StreamFailure& failure);

private:
    struct Counts;
    struct Sample {
        qint64 atMs;
        qint64 bytes;
        qint64 soundNs;
    };
    void _check();
    Sample _sampleNow() const;
    void _setFlowing(bool flowing);
    void _report(const StreamFailure& failure);

    std::shared_ptr<Counts> _counts;
    QTimer _ticker;
    QElapsedTimer _clock;
    std::deque<Sample> _samples;
    qint64 _watchingSinceMs = -1;
    qint64 _lastBytesMs = -1;
    qint64 _lastFlowingMs = -1;
    bool _flowing = false;
};

}  // namespace olvani
