#include "playback/audio_player.h"

#include "playback/audio_log.h"
#include "playback/leading_silence.h"
#include "playback/stream_errors.h"
#include "playback/stream_race.h"
#include "playback/stream_watchdog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <gst/gst.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace olvani {

namespace {

// playbin's GstPlayFlags: audio only, with playbin's own volume element.
constexpr int kPlayFlagAudio = 1 << 1;
constexpr int kPlayFlagSoftVolume = 1 << 4;

// A live stream needs only a little data before it can play; the network
// keeps the queue filled while it plays.
constexpr gint64 kBufferDuration = 200 * GST_MSECOND;
constexpr int kBufferSize = 16 * 1024;
// That small queue runs empty for a moment between two packets of the server now and
// then while a stream plays (about twice a second in its first seconds, refilled well
// under a millisecond later); the output still holds sound meanwhile. A playing stream is
// paused to refill only when its queue stays low this long.
constexpr int kBufferingDipMs = 150;

// A radio needs no low latency. The output is handed sound in 50 ms portions instead of the
// audio sinks' 10 ms, so a playing stream wakes the process a fifth as often while the sound
// server runs short periods (PipeWire's quantum, another program recording at low latency).
// The output's 200 ms buffer, and with it how soon a volume change is heard, stays.
constexpr gint64 kOutputPeriodUs = 50 * 1000;

bool isAudioDecoder(GstElement* element) {
    GstElementFactory* factory = gst_element_get_factory(element);
    const gchar* klass =
        factory ? gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS) : nullptr;
    return klass && strstr(klass, "Decoder") && strstr(klass, "Audio");
}

// Every audio sink playbin takes, also the one inside autoaudiosink, gets the period. The
// decoder's output starts with the first sound of the stream, not with the silence of
// joining it mid-way.
void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
    if (isAudioDecoder(element)) {
        if (GstPad* decoded = gst_element_get_static_pad(element, "src")) {
            skipLeadingSilence(decoded);
            gst_object_unref(decoded);
        }
        return;
    }
    if (!GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK)) return;
    GParamSpec* period = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "latency-time");
    if (period && period->value_type == G_TYPE_INT64)
        g_object_set(element, "latency-time", kOutputPeriodUs, nullptr);
}

constexpr int kInvalidUrl = 2;
constexpr int kStateChangeFailed = 3;

int errorCode(const GError* error) {
    int base = 0;
    if (error->domain == GST_CORE_ERROR) base = 1000;
    if (error->domain == GST_LIBRARY_ERROR) base = 2000;
    if (error->domain == GST_RESOURCE_ERROR) base = 3000;
    if (error->domain == GST_STREAM_ERROR) base = 4000;
    return base + error->code;
}

}  // namespace

QString processingStateName(ProcessingState state) {
    switch (state) {
        case ProcessingState::idle:
            return QStringLiteral("idle");
        case ProcessingState::loading:
            return QStringLiteral("loading");
        case ProcessingState::buffering:
            return QStringLiteral("buffering");
        case ProcessingState::ready:
            return QStringLiteral("ready");
        case ProcessingState::completed:
            return QStringLiteral("completed");
    }
    return {};
}

PlayerException::PlayerException(int code, const QString& message)
    : std::runtime_error(message.toStdString()), _code(code) {}

struct AudioPlayer::Private {
    enum class Kind { load, play, pause };
    struct Waiter {
        Kind kind;
        QPromise<void> promise;
    };

    AudioPlayer* q;
    // The pipeline of the current stream. A stream that is unloaded takes its pipeline
    // with it: that one is torn down on `retiring`, off this thread, while a fresh
    // pipeline is already loading the next stream.
    GstElement* playbin = nullptr;
    GstBus* bus = nullptr;
    guint watchId = 0;
    bool useBusWatch = false;
    bool used = false;  // the pipeline has left NULL since it was made
    QThreadPool retiring;
    // Messages are taken from the bus on the GLib main loop when Qt's event
    // dispatcher runs one; otherwise they are forwarded as queued calls. The
    // generation tells forwarded messages of an unloaded stream apart.
    std::atomic<quint64> generation = 0;

    QString sinkDescription;
    // The element the desktop's default output came down to (e.g. pulsesink), learnt
    // from the first stream that prerolled. Later streams take it directly, without
    // the detection that tries each output (and connects to the sound server) again.
    QByteArray defaultSinkFactory;
    // An idle element of that output, kept at READY while it is the sound server's (pulsesink
    // shares one server connection among all its elements in the process): a station
    // started after a stop does not connect to the sound server again first.
    GstElement* outputKeeper = nullptr;
    QString url;
    double volume = 1.0;
    // Whether sound flows, and the stall that ends a stream that brings none.
    StreamWatchdog* watchdog = nullptr;
    // What the server answered for the current stream, and why the last stream ended.
    HttpAnswer answer;
    StreamFailure lastFailure;

    // What the bus told us last.
    bool loaded = false;     // a stream is set and the pipeline is at least on its way to PAUSED
    bool prerolled = false;  // the pipeline reached PAUSED once for this stream
    bool buffering = false;  // the network queue is below its mark (paused for it while playing)
    bool queueLow = false;   // the last buffering message said below the mark
    QTimer* dip = nullptr;   // a playing stream's low queue, until it pauses for it
    bool ended = false;      // end of stream
    GstState current = GST_STATE_NULL;
    GstState target = GST_STATE_NULL;  // PAUSED or PLAYING while loaded
    PlayerState state;
    std::vector<Waiter> waiters;
    StreamRace race;

    // A stream opened ahead of a likely start (preconnect()): prerolled in PAUSED, so it
    // holds the first audio and reads no further than its queue. Its bus keeps every message
    // until a start takes it over, which then reads them as its own.
    GstElement* preconnected = nullptr;
    QString preconnectedUrl;
    quint64 preconnectRound = 0;  // tells an error of a closed one from the current one's
    QElapsedTimer preconnectAge;  // since when; a start opens one itself just before taking it

    explicit Private(AudioPlayer* owner)
        : q(owner),
          race(owner, {.makeRacer = [this] { return makeRacer(); },
                       .adopt = [this](GstElement* racer) { adoptRacer(racer); },
                       .retire = [this](GstElement* racer) { retire(racer); }}) {
        dip = new QTimer(owner);
        dip->setSingleShot(true);
        dip->setInterval(kBufferingDipMs);
        QObject::connect(dip, &QTimer::timeout, owner, [this] { pauseForLowQueue(); });
    }

    // The queue stayed low while playing: pause until it is full again.
    void pauseForLowQueue() {
        if (!loaded || ended || !queueLow || buffering || target != GST_STATE_PLAYING) return;
        buffering = true;
        setState(GST_STATE_PAUSED);
        update();
    }

    static gboolean onBusWatch(GstBus*, GstMessage* message, gpointer self) {
        static_cast<Private*>(self)->handle(message);
        return G_SOURCE_CONTINUE;
    }

    // With the bus watch, messages are only looked at here, where they are posted.
    static GstBusSyncReply onBusPosted(GstBus*, GstMessage* message, gpointer self) {
        static_cast<Private*>(self)->race.note(message);
        return GST_BUS_PASS;
    }

    static GstBusSyncReply onBusSync(GstBus*, GstMessage* message, gpointer self) {
        auto* d = static_cast<Private*>(self);
        d->race.note(message);
        const quint64 gen = d->generation.load();
        // The bus drops its own reference on return; the queued call holds one of its own,
        // released with the call even when the player is gone before it runs.
        std::shared_ptr<GstMessage> held(gst_message_ref(message), &gst_message_unref);
        QMetaObject::invokeMethod(
            d->q,
            [d, gen, held] {
                if (gen == d->generation.load()) d->handle(held.get());
            },
            Qt::QueuedConnection);
        return GST_BUS_DROP;
    }

    bool usesBusWatch() const { return useBusWatch; }

    GstElement* newPlaybin() const {
        GstElement* bin = gst_element_factory_make("playbin", nullptr);
        if (!bin) qFatal("GStreamer's playbin is missing (gstreamer1.0-plugins-base)");
        gst_object_ref_sink(bin);
        g_object_set(bin, "flags", kPlayFlagAudio | kPlayFlagSoftVolume, "buffer-duration",
                     kBufferDuration, "buffer-size", kBufferSize, "volume", volume, nullptr);
        g_signal_connect(bin, "deep-element-added", G_CALLBACK(onElementAdded), nullptr);
        watchdog->attach(bin);
        return bin;
    }

    void attachBus() {
        bus = gst_element_get_bus(playbin);
        if (useBusWatch) {
            gst_bus_set_sync_handler(bus, &Private::onBusPosted, this, nullptr);
            watchId = gst_bus_add_watch(bus, &Private::onBusWatch, this);
        } else {
            gst_bus_set_sync_handler(bus, &Private::onBusSync, this, nullptr);
        }
    }

    void makePipeline() {
        playbin = newPlaybin();
        watchdog->follow(playbin);
        attachBus();
        used = false;
    }

    void retire(GstElement* pipeline) {
        retiring.start([pipeline] {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        });
    }

    // A second pipeline for the stream being loaded, raced against the first (StreamRace).
    GstElement* makeRacer() {
        GstElement* racer = newPlaybin();
        applySink(racer);
        g_object_set(racer, "uri", QUrl(url).toEncoded().constData(), nullptr);
        return racer;
    }

    // The racer takes the loading pipeline's place. What its bus holds (its state changes so
    // far, perhaps its preroll) is read as if it had been the pipeline all along.
    void adoptRacer(GstElement* racer) {
        detachPipeline();
        retire(std::exchange(playbin, racer));
        watchdog->follow(playbin);
        ++generation;
        used = true;
        buffering = queueLow = false;
        dip->stop();
        attachBus();
        if (!useBusWatch) {
            while (GstMessage* message = gst_bus_pop(bus)) {
                handle(message);
                gst_message_unref(message);
            }
        }
        // It was sent to PAUSED only; a start asked for meanwhile goes on with it.
        if (loaded && target == GST_STATE_PLAYING) setState(GST_STATE_PLAYING);
    }

    // A failed pre-connect is closed, so that a start that follows connects afresh instead
    // of taking over its error. The error stays on the bus all the same: a start that takes
    // the stream over before the close comes round reads it as its own.
    static GstBusSyncReply onPreconnectMessage(GstBus*, GstMessage* message, gpointer data) {
        if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return GST_BUS_PASS;
        auto* tag = static_cast<std::pair<Private*, quint64>*>(data);
        Private* d = tag->first;
        const quint64 round = tag->second;
        QMetaObject::invokeMethod(
            d->q,
            [d, round] {
                if (round != d->preconnectRound || !d->preconnected) return;
                qCInfo(lcAudio) << "stream: the pre-connected stream failed and is closed";
                d->closePreconnect();
            },
            Qt::QueuedConnection);
        return GST_BUS_PASS;
    }

    void openPreconnect(const QString& address) {
        closePreconnect();
        preconnected = newPlaybin();
        applySink(preconnected);
        g_object_set(preconnected, "uri", QUrl(address).toEncoded().constData(), nullptr);
        preconnectedUrl = address;
        ++preconnectRound;
        preconnectAge.start();
        GstBus* preBus = gst_element_get_bus(preconnected);
        gst_bus_set_sync_handler(
            preBus, &Private::onPreconnectMessage,
            new std::pair<Private*, quint64>(this, preconnectRound),
            [](gpointer tag) { delete static_cast<std::pair<Private*, quint64>*>(tag); });
        gst_object_unref(preBus);
        gst_element_set_state(preconnected, GST_STATE_PAUSED);
    }

    // Hands the pre-connected pipeline over; its bus has no handler any more.
    GstElement* takePreconnect() {
        GstElement* pipeline = std::exchange(preconnected, nullptr);
        preconnectedUrl.clear();
        if (!pipeline) return nullptr;
        GstBus* preBus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(preBus, nullptr, nullptr, nullptr);
        gst_object_unref(preBus);
        return pipeline;
    }

    void closePreconnect() {
        GstElement* pipeline = takePreconnect();
        if (!pipeline) return;
        GstBus* preBus = gst_element_get_bus(pipeline);
        gst_bus_set_flushing(preBus, TRUE);
        gst_object_unref(preBus);
        retire(pipeline);
    }

    // The start takes over the pre-connected pipeline in place of the fresh one: what its
    // bus holds (state changes, the server's answer, preroll) is read now, as if it had been
    // the pipeline all along. Returns whether the server has answered it already.
    bool adoptPreconnect() {
        GstElement* pipeline = takePreconnect();
        detachPipeline();
        retire(std::exchange(playbin, pipeline));
        watchdog->follow(playbin);
        ++generation;
        used = true;
        g_object_set(playbin, "volume", volume, nullptr);
        attachBus();
        bool answered = false;
        while (loaded) {
            GstMessage* message = gst_bus_pop(bus);
            if (!message) break;
            answered = answered || StreamRace::isAnswer(message);
            handle(message);
            gst_message_unref(message);
        }
        return answered;
    }

    // Stops listening to the pipeline; messages it still holds are dropped.
    void detachPipeline() {
        if (watchId) g_source_remove(watchId);
        watchId = 0;
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_bus_set_flushing(bus, TRUE);
        gst_object_unref(bus);
        bus = nullptr;
    }

    // Hands a pipeline that has run to a worker that stops it and frees it; a switch to
    // another station does not wait for the old stream's threads and sound-server
    // stream to close. The next stream gets a fresh pipeline.
    void retirePipeline() {
        if (!used) {
            gst_bus_set_flushing(bus, TRUE);
            gst_bus_set_flushing(bus, FALSE);
            return;
        }
        detachPipeline();
        retire(std::exchange(playbin, nullptr));
        makePipeline();
    }

    void setState(GstState state) {
        if (state > GST_STATE_NULL) used = true;
        if (gst_element_set_state(playbin, state) == GST_STATE_CHANGE_FAILURE) onChangeFailed();
    }

    // A refused state change leaves its reason as an error message on the bus.
    void onChangeFailed() {
        if (usesBusWatch()) {
            if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
                handle(message);
                gst_message_unref(message);
                return;
            }
            fail(kStateChangeFailed, QStringLiteral("Die Wiedergabe konnte nicht starten"));
            return;
        }
        const quint64 gen = generation.load();
        QMetaObject::invokeMethod(
            q,
            [this, gen] {
                if (gen == generation.load() && loaded)
                    fail(kStateChangeFailed, QStringLiteral("Die Wiedergabe konnte nicht starten"));
            },
            Qt::QueuedConnection);
    }

    void handle(GstMessage* message) {
        const bool fromPlaybin = GST_MESSAGE_SRC(message) == GST_OBJECT(playbin);
        switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_ERROR:
                onError(message);
                break;
            case GST_MESSAGE_ELEMENT:
                // The server's answer: its status for the log, and the end of a race.
                readHttpAnswer(message, answer);
                if (loaded && StreamRace::isAnswer(message)) race.answered();
                break;
            case GST_MESSAGE_WARNING: {
                GError* error = nullptr;
                gst_message_parse_warning(message, &error, nullptr);
                qCDebug(lcAudio) << "gstreamer warning" << error->message;
                g_error_free(error);
                break;
            }
            case GST_MESSAGE_EOS:
                if (!loaded) break;
                ended = true;
                lastFailure = {StreamFault::dropped, 0, answer.status,
                               QStringLiteral("the server ended the stream")};
                update();
                break;
            case GST_MESSAGE_BUFFERING: {
                if (!loaded || ended) break;
                gint percent = 100;
                gst_message_parse_buffering(message, &percent);
                queueLow = percent < 100;
                if (prerolled && target == GST_STATE_PLAYING && !buffering) {
                    // Playing: a dip of the queue pauses only once it lasts (dip).
                    if (!queueLow) dip->stop();
                    else if (!dip->isActive()) dip->start();
                    break;
                }
                dip->stop();
                const bool wasBuffering = buffering;
                buffering = queueLow;
                // Until the stream has prerolled the pipeline waits for data by itself;
                // pausing it from here would only add a trip through this thread
                // before the first sound. Once it plays, an empty queue pauses it.
                if (prerolled && buffering != wasBuffering && target == GST_STATE_PLAYING)
                    setState(buffering ? GST_STATE_PAUSED : GST_STATE_PLAYING);
                update();
                break;
            }
            case GST_MESSAGE_ASYNC_DONE:
                if (!fromPlaybin || !loaded) break;
                prerolled = true;
                learnDefaultSink();
                update();
                break;
            case GST_MESSAGE_STATE_CHANGED: {
                if (!fromPlaybin || !loaded) break;
                GstState oldState, newState, pending;
                gst_message_parse_state_changed(message, &oldState, &newState, &pending);
                current = newState;
                if (newState >= GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING &&
                    target == GST_STATE_PAUSED)
                    prerolled = true;
                update();
                break;
            }
            case GST_MESSAGE_CLOCK_LOST:
                if (target == GST_STATE_PLAYING && !buffering) {
                    setState(GST_STATE_PAUSED);
                    setState(GST_STATE_PLAYING);
                }
                break;
            case GST_MESSAGE_LATENCY:
                gst_bin_recalculate_latency(GST_BIN(playbin));
                break;
            default:
                break;
        }
    }

    // Derives the player state from what the bus reported and settles the
    // requests it completes.
    void update() {
        PlayerState next;
        next.playing = loaded && !ended && current == GST_STATE_PLAYING;
        if (!loaded)
            next.processingState = ProcessingState::idle;
        else if (ended)
            next.processingState = ProcessingState::completed;
        else if (!prerolled)
            next.processingState = ProcessingState::loading;
        else if (buffering)
            next.processingState = ProcessingState::buffering;
        else
            next.processingState = ProcessingState::ready;
        setPlayerState(next);
        settle();
        watchFlow();
    }

    // The watchdog watches while a loaded stream should play.
    void watchFlow() { watchdog->setWatching(loaded && !ended && target == GST_STATE_PLAYING); }

    void onError(GstMessage* message) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const int code = errorCode(error);
        qCDebug(lcAudio) << "gstreamer error" << code << error->message << debug;
        g_error_free(error);
        g_free(debug);
        fail(describeStreamError(message, code, answer, url));
    }

    void setPlayerState(PlayerState next) {
        if (next == state) return;
        const bool processingChanged = next.processingState != state.processingState;
        state = next;
        emit q->playerStateChanged(state);
        if (processingChanged) emit q->processingStateChanged(state.processingState);
    }

    void settle() {
        const bool isPlaying = loaded && !ended && current == GST_STATE_PLAYING;
        std::vector<Waiter> done;
        for (auto it = waiters.begin(); it != waiters.end();) {
            bool finished = false;
            switch (it->kind) {
                case Kind::load:
                    finished = prerolled || ended;
                    break;
                case Kind::play:
                    finished = isPlaying || ended || target != GST_STATE_PLAYING;
                    break;
                case Kind::pause:
                    finished = current != GST_STATE_PLAYING || target == GST_STATE_PLAYING;
                    break;
            }
            if (finished) {
                done.push_back(std::move(*it));
                it = waiters.erase(it);
            } else {
                ++it;
            }
        }
        // Continuations may call back into the player; they run after the bookkeeping.
        for (auto& w : done) w.promise.finish();
    }

    // Ends every pending request: loads fail with `error`, the others complete.
    void releaseWaiters(int code, const QString& error) {
        auto pending = std::move(waiters);
        waiters.clear();
        for (auto& w : pending) {
            if (w.kind == Kind::load)
                w.promise.setException(std::make_exception_ptr(PlayerException(code, error)));
            w.promise.finish();
        }
    }

    // Unloads the stream: its pipeline is retired and messages still queued for it
    // are dropped.
    void unload() {
        ++generation;
        race.end();
        retirePipeline();
        answer = {};
        loaded = prerolled = buffering = queueLow = ended = false;
        dip->stop();
        current = target = GST_STATE_NULL;
    }

    void fail(int code, const QString& message) {
        fail(StreamFailure{StreamFault::other, code, 0, message});
    }

    void fail(const StreamFailure& failure) {
        lastFailure = failure;
        const int code = failure.code;
        const QString& message = failure.text;
        const bool wasLoaded = loaded;
        // The output may be what failed (a sound server that went away leaves the kept
        // connection dead): the next stream detects it again.
        defaultSinkFactory.clear();
        releaseOutputKeeper();
        unload();
        releaseWaiters(code, message);
        update();
        if (wasLoaded || code == kInvalidUrl) emit q->playbackError(code, message);
    }

    QFuture<void> wait(Kind kind) {
        waiters.push_back({kind, QPromise<void>()});
        auto& promise = waiters.back().promise;
        promise.start();
        QFuture<void> future = promise.future();
        settle();
        return future;
    }

    QFuture<void> load();

    void learnDefaultSink() {
        if (!sinkDescription.isEmpty() || !defaultSinkFactory.isEmpty()) return;
        GstElement* chosen = nullptr;
        g_object_get(playbin, "audio-sink", &chosen, nullptr);
        if (!chosen) return;
        GstElement* actual = nullptr;
        if (GST_IS_BIN(chosen)) {
            GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(chosen));
            GValue item = G_VALUE_INIT;
            if (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK)
                actual = GST_ELEMENT(gst_object_ref(g_value_get_object(&item)));
            g_value_unset(&item);
            gst_iterator_free(sinks);
        } else {
            actual = GST_ELEMENT(gst_object_ref(chosen));
        }
        if (actual) {
            if (GstElementFactory* factory = gst_element_get_factory(actual))
                defaultSinkFactory = GST_OBJECT_NAME(factory);
            gst_object_unref(actual);
        }
        gst_object_unref(chosen);
        if (defaultSinkFactory.isEmpty()) return;
        qCDebug(lcAudio) << "default output:" << defaultSinkFactory.constData();
        if (defaultSinkFactory != "pulsesink") return;  // other outputs hold a device open
        outputKeeper = gst_element_factory_make("pulsesink", nullptr);
        if (!outputKeeper) return;
        gst_object_ref_sink(outputKeeper);
        GstElement* keeper = GST_ELEMENT(gst_object_ref(outputKeeper));
        retiring.start([keeper] {
            gst_element_set_state(keeper, GST_STATE_READY);
            gst_object_unref(keeper);
        });
    }

    void releaseOutputKeeper() {
        if (!outputKeeper) return;
        GstElement* keeper = std::exchange(outputKeeper, nullptr);
        retiring.start([keeper] {
            gst_element_set_state(keeper, GST_STATE_NULL);
            gst_object_unref(keeper);
        });
    }

    void applySink(GstElement* bin) {
        GstElement* sink = nullptr;
        if (sinkDescription.isEmpty() && !defaultSinkFactory.isEmpty()) {
            sink = gst_element_factory_make(defaultSinkFactory.constData(), nullptr);
        } else if (!sinkDescription.isEmpty()) {
            GError* error = nullptr;
            sink =
                gst_parse_bin_from_description(sinkDescription.toUtf8().constData(), TRUE, &error);
            if (error) {
                qCWarning(lcAudio) << "audio sink error:" << error->message;
                g_error_free(error);
                if (sink) gst_object_unref(sink);
                sink = nullptr;
            }
        }
        // Without a sink of our own playbin picks the desktop's default output.
        g_object_set(bin, "audio-sink", sink, nullptr);
    }
};

void AudioPlayer::initBackend() {
    if (gst_is_initialized()) return;
    gst_init(nullptr, nullptr);
    // Typefinding a stream tries every registered typefinder on its first bytes, also the
    // subtitle formats' one, whatever the others found: it loads the subtitle plug-in and
    // compiles its GLib regexes with PCRE2's JIT, about 0.6 MB that stay resident once a
    // station has played. Playbin plays audio only here, so no subtitle file is ever wanted.
    GstRegistry* registry = gst_registry_get();
    if (GstPluginFeature* subtitles = gst_registry_lookup_feature(registry, "subparse_typefind")) {
        gst_registry_remove_feature(registry, subtitles);
        gst_object_unref(subtitles);
    }
    // Load the plug-ins of a network MP3 stream off the UI thread now, so that
    // the listener's first click does not wait for them.
    QThreadPool::globalInstance()->start([] {
        for (const char* name :
             {"souphttpsrc", "typefind", "queue2", "mpegaudioparse", "mpg123audiodec", "decodebin",
              "audioconvert", "audioresample", "volume", "autoaudiosink", "pulsesink"}) {
            if (GstElement* element = gst_element_factory_make(name, nullptr))
                gst_object_unref(gst_object_ref_sink(element));
        }
    });
}

AudioPlayer::AudioPlayer(QObject* parent) : QObject(parent), d(std::make_unique<Private>(this)) {
    initBackend();
    auto* dispatcher = QAbstractEventDispatcher::instance(thread());
    d->useBusWatch = dispatcher && dispatcher->inherits("QEventDispatcherGlib") &&
                     g_main_context_is_owner(g_main_context_default());
    d->retiring.setMaxThreadCount(2);
    d->watchdog = new StreamWatchdog(this);
    connect(d->watchdog, &StreamWatchdog::stalled, this, [this](StreamFailure failure) {
        // Nothing at all from the server, not even its answer: it is out of reach.
        if (failure.fault == StreamFault::stalled && d->answer.status == 0) {
            failure.fault = StreamFault::connect;
            failure.text = u"cannot connect: no answer from the server within "_qs +
                           QString::number(StreamWatchdog::kWindow.count() / 1000) + u" s";
        }
        d->fail(failure);
    });
    connect(d->watchdog, &StreamWatchdog::flowingChanged, this, &AudioPlayer::soundFlowingChanged);
    d->makePipeline();
}

AudioPlayer::~AudioPlayer() {
    ++d->generation;
    d->race.end();
    d->closePreconnect();
    d->detachPipeline();
    gst_element_set_state(d->playbin, GST_STATE_NULL);
    gst_object_unref(d->playbin);
    d->releaseOutputKeeper();
    d->retiring.waitForDone();
    d->releaseWaiters(PlayerException::interrupted, QStringLiteral("Player disposed"));
}

void AudioPlayer::setAudioSink(const QString& gstDescription) {
    d->sinkDescription = gstDescription;
}

QString AudioPlayer::audioSink() const {
    return d->sinkDescription;
}

QFuture<void> AudioPlayer::stop() {
    d->unload();
    d->releaseWaiters(PlayerException::interrupted, QStringLiteral("Loading interrupted"));
    d->update();
    return QtFuture::makeReadyFuture();
}

QFuture<void> AudioPlayer::setUrl(const QString& url) {
    d->unload();
    d->releaseWaiters(PlayerException::interrupted, QStringLiteral("Loading interrupted"));
    d->url = url;
    return d->load();
}

QFuture<void> AudioPlayer::Private::load() {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty()) {
        update();
        const QString message = QStringLiteral("Ungültige Stream-Adresse: ") + url;
        emit q->playbackError(kInvalidUrl, message);
        return QtFuture::makeExceptionalFuture(
            std::make_exception_ptr(PlayerException(kInvalidUrl, message)));
    }
    loaded = true;
    target = GST_STATE_PAUSED;
    if (preconnected && preconnectedUrl == url) {
        qCInfo(lcAudio).nospace() << "stream: starts from the pre-connected stream, opened "
                                  << preconnectAge.elapsed() << " ms before";
        QFuture<void> prepared = wait(Kind::load);
        if (!adoptPreconnect() && loaded) race.begin();
        update();
        return prepared;
    }
    applySink(playbin);
    g_object_set(playbin, "uri", parsed.toEncoded().constData(), nullptr);
    QFuture<void> prepared = wait(Kind::load);
    // The network request starts first; those who follow the state come after it.
    race.begin();
    setState(GST_STATE_PAUSED);
    update();
    return prepared;
}

QFuture<void> AudioPlayer::play() {
    if (!d->loaded || d->ended) {
        // A stream that ended, failed or was stopped is loaded again from its address.
        if (d->url.isEmpty()) return QtFuture::makeReadyFuture();
        d->unload();
        d->releaseWaiters(PlayerException::interrupted, QStringLiteral("Loading interrupted"));
        d->load();
        if (!d->loaded) return QtFuture::makeReadyFuture();
    }
    d->target = GST_STATE_PLAYING;
    d->watchFlow();
    QFuture<void> started = d->wait(Private::Kind::play);
    // A stream still loading goes straight on to PLAYING once it has prerolled, in the
    // pipeline's own threads; a playing one waits until its queue has refilled.
    if (!d->buffering || !d->prerolled) d->setState(GST_STATE_PLAYING);
    return started;
}

QFuture<void> AudioPlayer::pause() {
    if (!d->loaded) return QtFuture::makeReadyFuture();
    d->target = GST_STATE_PAUSED;
    d->watchFlow();
    d->setState(GST_STATE_PAUSED);
    d->settle();
    return d->wait(Private::Kind::pause);
}

QFuture<void> AudioPlayer::setVolume(double volume) {
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume != d->volume) {
        d->volume = volume;
        g_object_set(d->playbin, "volume", volume, nullptr);
        emit volumeChanged(volume);
    }
    return QtFuture::makeReadyFuture();
}

void AudioPlayer::preconnect(const QString& url) {
    if (url == d->preconnectedUrl) return;
    if (d->loaded && url == d->url) return;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isRelative() || parsed.host().isEmpty()) {
        d->closePreconnect();
        return;
    }
    d->openPreconnect(url);
}

void AudioPlayer::closePreconnect() {
    d->closePreconnect();
}

QString AudioPlayer::preconnectedUrl() const {
    return d->preconnectedUrl;
}

double AudioPlayer::volume() const {
    return d->volume;
}

bool AudioPlayer::playing() const {
    return d->state.playing;
}

ProcessingState AudioPlayer::processingState() const {
    return d->state.processingState;
}

PlayerState AudioPlayer::playerState() const {
    return d->state;
}

std::chrono::milliseconds AudioPlayer::position() const {
    gint64 position = 0;
    if (!d->prerolled || !gst_element_query_position(d->playbin, GST_FORMAT_TIME, &position))
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(position / GST_MSECOND);
}

std::chrono::milliseconds AudioPlayer::bufferedPosition() const {
    const auto played = position();
    if (!d->loaded) return played;
    GstQuery* query = gst_query_new_buffering(GST_FORMAT_TIME);
    gint64 stop = -1;
    if (gst_element_query(d->playbin, query))
        gst_query_parse_buffering_range(query, nullptr, nullptr, &stop, nullptr);
    gst_query_unref(query);
    const auto buffered = std::chrono::milliseconds(stop > 0 ? stop / GST_MSECOND : 0);
    return std::max(played, buffered);
}

double AudioPlayer::speed() const {
    return 1.0;
}

QString AudioPlayer::url() const {
    return d->url;
}

bool AudioPlayer::soundFlowing() const {
    return d->watchdog->flowing();
}

const StreamFailure& AudioPlayer::lastFailure() const {
    return d->lastFailure;
}

QMetaObject::Connection AudioPlayer::subscribePlayerState(
    QObject* context, std::function<void(PlayerState)> listener) {
    listener(d->state);
    return connect(this, &AudioPlayer::playerStateChanged, context, std::move(listener));
}

}  // namespace olvani
