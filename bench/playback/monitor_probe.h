// Shared by the playback benchmarks: a probe on a PulseAudio sink's monitor that stamps
// the first loud buffer, waiting helpers and the figures' printout.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace olvani::bench {

using Clock = std::chrono::steady_clock;

inline qint64 nowNs() {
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

inline void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop, with nothing else waking it, until the probe hears sound
// or the time-out passes; returns the seconds since t0, or -1.
inline double waitForSound(QEventLoop& loop, MonitorProbe& probe, qint64 t0, int timeoutMs = 8000) {
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!probe.hitNs()) loop.exec();
    probe.disarm();
    return probe.hitNs() ? (probe.hitNs() - t0) / 1e9 : -1;
}

inline void waitForSilence(const MonitorProbe& probe) {
    QElapsedTimer waited;
    waited.start();
    while (nowNs() - probe.lastLoudNs() < 400'000'000 && waited.elapsed() < 5000) spin(50);
}

inline QString pactl(const QStringList& args) {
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

inline void print(const char* name, const Figures& f) {
    auto v = f.values;
    std::sort(v.begin(), v.end());
    std::printf("%-34s median %.3f s  min %.3f s  max %.3f s  (n=%zu)\n", name, f.median(),
                v.empty() ? -1 : v.front(), v.empty() ? -1 : v.back(), v.size());
}

// The null sink a benchmark plays into: olvani_null where the sound server has it, else one
// loaded for the run and unloaded with this object. name() is empty without a sound server.
class BenchSink {
public:
    BenchSink() {
        // A sound server started just before may need a moment to answer.
        for (int i = 0; i < 50 && pactl({QStringLiteral("info")}).isEmpty(); ++i) spin(100);
        if (pactl({QStringLiteral("info")}).isEmpty()) return;
        _name = QStringLiteral("olvani_null");
        if (pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                .contains(_name))
            return;
        _name = QStringLiteral("olvani_bench");
        _module = pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                         QStringLiteral("sink_name=") + _name});
    }
    ~BenchSink() {
        if (!_module.isEmpty()) pactl({QStringLiteral("unload-module"), _module});
    }
    BenchSink(const BenchSink&) = delete;
    BenchSink& operator=(const BenchSink&) = delete;

    const QString& name() const { return _name; }

private:
    QString _name;
    QString _module;
};

// gst-play-1.0 started `runs` times on `url` into `sink` (a GStreamer sink description):
// from its launch to its first sound at the probe.
inline Figures gstPlayToSound(MonitorProbe& probe, const QString& sink, const QString& url,
                              int runs) {
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        waitForSilence(probe);
        QProcess player;
        QEventLoop loop;
        probe.arm(&loop);
        const qint64 t0 = nowNs();
        player.start(QStringLiteral("gst-play-1.0"),
                     {QStringLiteral("--no-interactive"), QStringLiteral("-q"),
                      QStringLiteral("--audiosink=") + sink, url});
        const double s = waitForSound(loop, probe, t0);
        if (s >= 0) figures.values.push_back(s);
        player.kill();
        player.waitForFinished(3000);
        spin(100);
    }
    return figures;
}

}  // namespace olvani::bench
