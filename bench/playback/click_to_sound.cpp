// Click-to-sound: from playStation to the first non-silent audio at a
// PulseAudio null sink, read back through the sink's monitor, for the app's
// audio handler and for gst-play-1.0 on the same loopback stream (a 128 kbit/s
// MP3 with a 64 KiB burst on connect, like Icecast's default).
//
// Needs a running PulseAudio server (bench/playback/click_to_sound.sh starts one).
#include "loopback_stream.h"
#include "playback/audio_player.h"
#include "playback/fm_base_handler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace olvani;
using Clock = std::chrono::steady_clock;

namespace {

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// Listens to the sink's monitor and stamps the first loud buffer after arm().
class MonitorProbe {
public:
    bool start(const QString& monitor) {
        const QString description = QStringLiteral(
                                        "pulsesrc device=%1 buffer-time=20000 latency-time=5000 ! "
                                        "audio/x-raw,format=S16LE,channels=2,rate=44100 ! "
                                        "fakesink name=out sync=false signal-handoffs=true")
                                        .arg(monitor);
        GError* error = nullptr;
        _pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
        if (error) {
            std::fprintf(stderr, "monitor: %s\n", error->message);
            return false;
        }
        GstElement* out = gst_bin_get_by_name(GST_BIN(_pipeline), "out");
        g_signal_connect(out, "handoff", G_CALLBACK(&MonitorProbe::onBuffer), this);
        gst_object_unref(out);
        return gst_element_set_state(_pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
    }
    ~MonitorProbe() {
        if (!_pipeline) return;
        gst_element_set_state(_pipeline, GST_STATE_NULL);
        gst_object_unref(_pipeline);
    }

    // `waiter` (an event loop) is quit from the audio thread when sound arrives.
    void arm(QObject* waiter = nullptr) {
        _hitNs = 0;
        _waiter = waiter;
        _armed = true;
    }
    void disarm() {
        _armed = false;
        _waiter = nullptr;
    }
    qint64 hitNs() const { return _hitNs; }
    qint64 lastLoudNs() const { return _lastLoudNs; }

private:
    static void onBuffer(GstElement*, GstBuffer* buffer, GstPad*, gpointer self) {
        auto* probe = static_cast<MonitorProbe*>(self);
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
        const auto* samples = reinterpret_cast<const qint16*>(map.data);
        bool loud = false;
        for (gsize i = 0; i < map.size / 2 && !loud; ++i) loud = std::abs(int(samples[i])) > 1000;
        gst_buffer_unmap(buffer, &map);
        if (!loud) return;
        const qint64 now = nowNs();
        probe->_lastLoudNs = now;
        if (probe->_armed.exchange(false)) {
            probe->_hitNs = now;
            if (QObject* waiter = probe->_waiter.load())
                QMetaObject::invokeMethod(waiter, "quit", Qt::QueuedConnection);
        }
    }

    GstElement* _pipeline = nullptr;
    std::atomic<bool> _armed = false;
    std::atomic<QObject*> _waiter = nullptr;
    std::atomic<qint64> _hitNs = 0;
    std::atomic<qint64> _lastLoudNs = 0;
};

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop, with nothing else waking it, until the probe hears sound
// or the time-out passes; returns the seconds since t0, or -1.
double waitForSound(QEventLoop& loop, MonitorProbe& probe, qint64 t0, int timeoutMs = 8000) {
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!probe.hitNs()) loop.exec();
    probe.disarm();
    return probe.hitNs() ? (probe.hitNs() - t0) / 1e9 : -1;
}

void waitForSilence(const MonitorProbe& probe) {
    QElapsedTimer waited;
    waited.start();
    while (nowNs() - probe.lastLoudNs() < 400'000'000 && waited.elapsed() < 5000) spin(50);
}

QString pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct Figures {
    std::vector<double> values;
    double median() const {
        auto v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
};

void print(const char* name, const Figures& f) {
    auto v = f.values;
    std::sort(v.begin(), v.end());
    std::printf("%-34s median %.3f s  min %.3f s  max %.3f s  (n=%zu)\n", name, f.median(),
                v.empty() ? -1 : v.front(), v.empty() ? -1 : v.back(), v.size());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    AudioPlayer::initBackend();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    // A sound server started just before may need a moment to answer.
    for (int i = 0; i < 50 && pactl({QStringLiteral("info")}).isEmpty(); ++i) spin(100);
    if (pactl({QStringLiteral("info")}).isEmpty()) {
        std::fprintf(stderr, "no PulseAudio server: run bench/playback/click_to_sound.sh\n");
        return 2;
    }
    QString sink = QStringLiteral("olvani_null");
    QString module;
    if (!pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
             .contains(sink)) {
        sink = QStringLiteral("olvani_bench");
        module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                        u"sink_name="_qs + sink});
    }
    MonitorProbe probe;
    if (!probe.start(sink + u".monitor")) return 2;

    olvani::test::LoopbackStream stream(olvani::test::makeMp3(20.0));
    stream.setBurstBytes(64 * 1024);
    if (!stream.listen()) return 2;
    Station station;
    station.id = QStringLiteral("bench");
    station.name = QStringLiteral("Bench FM");
    station.genre = QStringLiteral("Test");
    station.streamUrl = stream.url();
    const QString sinkDescription = u"pulsesink device="_qs + sink;

    // The app is running: the handler exists before the first click.
    SimpleAudioHandler handler;
    handler.player()->setAudioSink(sinkDescription);
    qint64 playingAt = 0;
    handler.player()->subscribePlayerState(&handler, [&](PlayerState s) {
        if (s.playing && !playingAt) playingAt = nowNs();
    });

    Figures app, appPlaying, reference;
    double firstClick = -1, firstPlaying = -1;
    // Let a freshly started sound server and the monitor settle, as on a desktop
    // whose sound server has been running for a while.
    spin(2000);
    for (int i = 0; i <= runs; ++i) {
        waitForSilence(probe);
        playingAt = 0;
        QEventLoop loop;
        probe.arm(&loop);
        const qint64 t0 = nowNs();
        handler.playStation(station);
        const double s = waitForSound(loop, probe, t0);
        if (i == 0) {
            firstClick = s;
            firstPlaying = playingAt ? (playingAt - t0) / 1e9 : -1;
        } else if (s >= 0) {
            app.values.push_back(s);
            if (playingAt) appPlaying.values.push_back((playingAt - t0) / 1e9);
        }
        handler.stop();
        spin(100);
    }

    for (int i = 0; i < runs; ++i) {
        waitForSilence(probe);
        QProcess player;
        QEventLoop loop;
        probe.arm(&loop);
        const qint64 t0 = nowNs();
        player.start(QStringLiteral("gst-play-1.0"),
                     {QStringLiteral("--no-interactive"), QStringLiteral("-q"),
                      u"--audiosink="_qs + sinkDescription, stream.url()});
        const double s = waitForSound(loop, probe, t0);
        if (s >= 0) reference.values.push_back(s);
        player.kill();
        player.waitForFinished(3000);
        spin(100);
    }

    std::printf("click-to-sound, loopback MP3 128 kbit/s, 64 KiB burst, null sink %s\n",
                qPrintable(sink));
    std::printf("%-34s %.3f s (playing state after %.3f s)\n", "app: first click after start",
                firstClick, firstPlaying);
    print("app: playStation -> sound", app);
    print("app: playStation -> playing state", appPlaying);
    print("gst-play-1.0: launch -> sound", reference);
    if (!module.isEmpty()) pactl({QStringLiteral("unload-module"), module});
    return app.values.empty() ? 1 : 0;
}
