// Click-to-sound: from playStation to the first non-silent audio at a
// PulseAudio null sink, read back through the sink's monitor, for the app's
// audio handler and for gst-play-1.0 on the same loopback stream (a 128 kbit/s
// MP3 with a 64 KiB burst on connect, like Icecast's default).
//
// Needs a running PulseAudio server (bench/playback/click_to_sound.sh starts one).
#include "loopback_stream.h"
#include "monitor_probe.h"
#include "playback/audio_player.h"
#include "playback/fm_base_handler.h"

#include <QCoreApplication>

using namespace olvani;
using namespace olvani::bench;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    AudioPlayer::initBackend();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;

    const BenchSink benchSink;
    const QString& sink = benchSink.name();
    if (sink.isEmpty()) {
        std::fprintf(stderr, "no PulseAudio server: run bench/playback/click_to_sound.sh\n");
        return 2;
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

    reference = gstPlayToSound(probe, sinkDescription, stream.url(), runs);

    std::printf("click-to-sound, loopback MP3 128 kbit/s, 64 KiB burst, null sink %s\n",
                qPrintable(sink));
    std::printf("%-34s %.3f s (playing state after %.3f s)\n", "app: first click after start",
                firstClick, firstPlaying);
    print("app: playStation -> sound", app);
    print("app: playStation -> playing state", appPlaying);
    print("gst-play-1.0: launch -> sound", reference);
    return app.values.empty() ? 1 : 0;
}
