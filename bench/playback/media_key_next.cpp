// Media key Next to sound: from starting `playerctl -p olvani_fm next` to the next station's
// first audible block at a PulseAudio null sink, read back through the sink's monitor. The
// app's own parts run in this process: the shell (MainShell) with its station list from a
// loopback server, the MPRIS service on the session bus, the audio handler. The station
// before is a stream of silence, so the first loud block is the next station's. Beside it:
// the keyboard's Ctrl+Right (the same step without D-Bus) and gst-play-1.0 starting the
// next station's stream.
//
// Needs PulseAudio and a session bus of its own (bench/playback/media_key_next.sh).
#include "fixtures.h"
#include "loopback_stream.h"
#include "monitor_probe.h"
#include "playback/audio_player.h"
#include "playback/audio_service.h"
#include "playback/fm_base_handler.h"
#include "session/radio_session.h"
#include "test_http_server.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;
using namespace olvani::bench;
using namespace olvani::testing;

namespace {

// Starts `program` and returns at once; the caller's event loop runs meanwhile.
QProcess* launch(const QString& program, const QStringList& args) {
    auto* process = new QProcess();
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(program, args);
    return process;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10'000) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < timeoutMs) spin(20);
    return condition();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    AudioPlayer::initBackend();
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 11;
    const BenchSink benchSink;
    const QString& sink = benchSink.name();
    if (sink.isEmpty()) {
        std::fprintf(stderr, "no PulseAudio server: run bench/playback/media_key_next.sh\n");
        return 2;
    }
    MonitorProbe probe;
    if (!probe.start(sink + u".monitor")) return 2;
    const QString sinkDescription = u"pulsesink device="_qs + sink;

    // pop plays silence, rock a tone; remix and klassik cannot be played.
    test::LoopbackStream silent(test::makeMp3(20.0, 0.0)), tone(test::makeMp3(20.0, 554.0));
    if (!silent.listen() || !tone.listen()) return 2;
    TestHttpServer server;
    if (!server.listen()) return 2;
    QByteArray stations = fixture(QStringLiteral("stations.json"), QStringLiteral("http://x"));
    stations.replace("http://x/pop", silent.url().toUtf8());
    stations.replace("http://x/rock", tone.url().toUtf8());
    server.setResponse("/fm/api/stations", ScriptedResponse::json(stations));
    server.setResponse("/fm/api/schedule",
                       ScriptedResponse::json(fixture(QStringLiteral("schedule.json"))));
    server.setResponse("/api/stream/statuses",
                       ScriptedResponse::json(fixture(QStringLiteral("statuses.json"))));

    FmBaseHandler* handler = AudioService::init([] { return new OlvaniAudioHandler(); });
    handler->player()->setAudioSink(sinkDescription);
    LiveRadioConfig config;
    config.apiBaseUrl = config.streamBaseUrl = server.baseUrl();
    config.pollPeriod = std::chrono::hours(1);
    RadioSession session(handler, config);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(1280, 800);
    QQmlComponent component(&engine);
    component.setData("import de.olvani.OlvaniFM\nMainShell {}\n",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    auto* shell = qobject_cast<QQuickItem*>(component.create());
    if (!shell) {
        std::fprintf(stderr, "MainShell: %s\n", qPrintable(component.errorString()));
        return 2;
    }
    shell->setParentItem(window.contentItem());
    shell->setSize({1280, 800});
    window.show();
    if (!waitUntil([&] { return handler->canSkip(); })) return 2;

    const auto playing = [&](const QString& id) {
        return handler->station() && handler->station()->id == id && handler->player()->playing();
    };
    // Back to the silent station, playing, and quiet at the monitor.
    const auto backToSilence = [&] {
        if (!playing(u"pop"_qs)) session.previous();
        waitUntil([&] { return playing(u"pop"_qs); });
        spin(300);
        waitForSilence(probe);
    };

    Figures mediaKey, keyboard, reference;
    launch(QStringLiteral("playerctl"), {u"-p"_qs, u"olvani_fm"_qs, u"play"_qs});
    spin(2000);  // a sound server and a monitor that have been running a while
    for (int i = 0; i < runs; ++i) {
        backToSilence();
        QEventLoop loop;
        probe.arm(&loop);
        const qint64 t0 = nowNs();
        launch(QStringLiteral("playerctl"), {u"-p"_qs, u"olvani_fm"_qs, u"next"_qs});
        const double s = waitForSound(loop, probe, t0);
        if (s >= 0) mediaKey.values.push_back(s);

        backToSilence();
        QEventLoop keyLoop;
        probe.arm(&keyLoop);
        const qint64 k0 = nowNs();
        session.next();  // what Ctrl+Right calls
        const double k = waitForSound(keyLoop, probe, k0);
        if (k >= 0) keyboard.values.push_back(k);
    }
    handler->wantPlaying = false;
    handler->stop();
    spin(500);

    reference = gstPlayToSound(probe, sinkDescription, tone.url(), runs);

    std::printf("media key Next to sound, loopback MP3 128 kbit/s, 64 KiB burst, null sink %s\n",
                qPrintable(sink));
    print("app: playerctl next -> sound", mediaKey);
    print("app: Ctrl+Right step -> sound", keyboard);
    print("gst-play-1.0: launch -> sound", reference);
    delete shell;
    return mediaKey.values.empty() ? 1 : 0;
}
