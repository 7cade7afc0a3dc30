// A second connection for a stream whose server has not answered in time.
//
// A stream server answers a request with its response headers within a few tenths of a
// second (Icecast on loopback: 0.11-0.24 s; the audio follows at about 0.3 s). A connection
// that has not been answered after `answerWait` has most likely gone astray on the way (a lost
// handshake waits a whole second for its retransmission), but it may still be answered. So it
// is not given up: a second pipeline opens the same stream on a fresh connection, and the
// first of the two whose server answers plays; the other is closed. One race per start.
#pragma once

#include <QObject>
#include <QTimer>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <functional>

namespace olvani {

class StreamRace {
public:
    static constexpr std::chrono::milliseconds defaultAnswerWait{400};

    struct Hooks {
        // A second pipeline for the stream being loaded, still in NULL.
        std::function<GstElement*()> makeRacer;
        // The racer's server answered first: it takes the place of the loading pipeline.
        // The race no longer holds it, and its bus has no handler.
        std::function<void(GstElement*)> adopt;
        // Stops and frees a racer that lost (off the caller's thread).
        std::function<void(GstElement*)> retire;
    };

    StreamRace(QObject* context, Hooks hooks,
               std::chrono::milliseconds answerWait = defaultAnswerWait);
    ~StreamRace();

    // A stream started loading: the race starts if it is not answered in time.
    void begin();
    // Called from the thread that posts each message of the loading pipeline's bus, before
    // the message is queued: its answer counts from the moment it came, not from the moment
    // this thread gets round to it (a busy thread finds the pipeline answered long ago).
    void note(GstMessage* message);
    // The loading pipeline's answer reached this thread.
    void answered();
    // The stream is unloaded; a racer still running is closed.
    void end();

    bool racing() const { return _racer != nullptr; }

    // Whether a bus message is the HTTP source's report of the server's response headers.
    static bool isAnswer(GstMessage* message);

private:
    static GstBusSyncReply onRacerMessage(GstBus*, GstMessage* message, gpointer data);
    void _startRacer();
    void _racerAnswered(quint64 round);
    void _dropRacer();

    QObject* _context;
    Hooks _hooks;
    QTimer _timer;
    GstElement* _racer = nullptr;
    quint64 _round = 0;  // counts the racers, to tell a late answer of a dropped one
    bool _waiting = false;
    std::atomic<bool> _answered = false;
};

}  // namespace olvani
