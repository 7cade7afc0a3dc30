#include "playback/stream_race.h"

#include "playback/audio_log.h"

#include <QMetaObject>

#include <utility>

namespace olvani {

namespace {

// The racer's bus keeps its messages until the racer wins (then its new owner reads them, its
// state changes and preroll included) or loses (then they go with it).
struct RacerBus {
    GstBus* bus;
    explicit RacerBus(GstElement* racer) : bus(gst_element_get_bus(racer)) {}
    ~RacerBus() { gst_object_unref(bus); }
};

// What the racer's bus handler knows: the race, and which racer this is.
struct RacerTag {
    StreamRace* race;
    quint64 round;
};

}  // namespace

StreamRace::StreamRace(QObject* context, Hooks hooks, std::chrono::milliseconds answerWait)
    : _context(context), _hooks(std::move(hooks)) {
    _timer.setSingleShot(true);
    _timer.setTimerType(Qt::PreciseTimer);
    _timer.setInterval(answerWait);
    QObject::connect(&_timer, &QTimer::timeout, context, [this] {
        if (_waiting && !_racer && !_answered) _startRacer();
    });
}

StreamRace::~StreamRace() {
    end();
}

bool StreamRace::isAnswer(GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ELEMENT) return false;
    const GstStructure* s = gst_message_get_structure(message);
    return s && gst_structure_has_name(s, "http-headers");
}

void StreamRace::begin() {
    end();
    _answered = false;
    _waiting = true;
    _timer.start();
}

void StreamRace::note(GstMessage* message) {
    if (isAnswer(message)) _answered = true;
}

void StreamRace::answered() {
    if (!_waiting) return;
    _waiting = false;
    _timer.stop();
    if (_racer) {
        qCInfo(lcAudio) << "stream: the first connection answered after all; the second one"
                           " is closed";
        _dropRacer();
    }
}

void StreamRace::end() {
    _waiting = false;
    _timer.stop();
    _dropRacer();
}

void StreamRace::_startRacer() {
    _racer = _hooks.makeRacer();
    if (!_racer) return;
    ++_round;
    qCInfo(lcAudio).nospace() << "stream: no answer from the server within " << _timer.interval()
                              << " ms; a second connection is tried";
    RacerBus racerBus(_racer);
    // The round travels with the handler, so that an answer of a dropped racer that is still
    // on its way is told apart.
    gst_bus_set_sync_handler(racerBus.bus, &StreamRace::onRacerMessage, new RacerTag{this, _round},
                             [](gpointer tag) { delete static_cast<RacerTag*>(tag); });
    // Prerolled, it waits for the race to end; it only plays once it has won.
    gst_element_set_state(_racer, GST_STATE_PAUSED);
}

GstBusSyncReply StreamRace::onRacerMessage(GstBus*, GstMessage* message, gpointer data) {
    if (!isAnswer(message)) return GST_BUS_PASS;
    const auto tag = *static_cast<RacerTag*>(data);
    QMetaObject::invokeMethod(
        tag.race->_context, [tag] { tag.race->_racerAnswered(tag.round); }, Qt::QueuedConnection);
    return GST_BUS_PASS;
}

void StreamRace::_racerAnswered(quint64 round) {
    if (!_racer || !_waiting || round != _round) return;
    if (_answered) {  // the first connection was answered first; this thread hears it next
        answered();
        return;
    }
    _waiting = false;
    _timer.stop();
    GstElement* winner = std::exchange(_racer, nullptr);
    {
        RacerBus racerBus(winner);
        gst_bus_set_sync_handler(racerBus.bus, nullptr, nullptr, nullptr);
    }
    qCInfo(lcAudio) << "stream: the second connection answered first and plays";
    _hooks.adopt(winner);
}

void StreamRace::_dropRacer() {
    if (!_racer) return;
    GstElement* loser = std::exchange(_racer, nullptr);
    {
        RacerBus racerBus(loser);
        gst_bus_set_sync_handler(racerBus.bus, nullptr, nullptr, nullptr);
        gst_bus_set_flushing(racerBus.bus, TRUE);
    }
    _hooks.retire(loser);
}

}  // namespace olvani
