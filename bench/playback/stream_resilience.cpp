// Stream resilience figures: outages of 3, 10 and 60 s of a station's source on
// the local network (Icecast drops the listeners; the mount answers 404 until
// the source is back), for the audio handler, gst-play-1.0 and (when installed) mpv. Prints, per
// outage and player, when the sound stopped, when the source was back, when
// sound came back, and for the handler the bound its back-off schedule gives.
// Sound is heard at the monitor of a private PulseAudio null sink.
//
// Usage: bench_stream_resilience [outage seconds ...]   (default: 3 10 60)
#include "local_network.h"
#include "playback/audio_player.h"
#include "playback/fm_base_handler.h"
#include "private_pulse.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <cstdio>
#include <memory>

using namespace olvani;
using olvani::test::AudibleMonitor;
using olvani::test::LocalNetwork;
using olvani::test::nextAttemptAfter;

namespace {

// Times of one run, one player through one outage, in ms on the monitor's clock. -1 means the
// event has not been seen, and the code below tests for a negative value before it relies on one.
// exitedMs stays -1 for the handler, which has no process of its own.
struct Outcome {
    qint64 cutMs = -1, silentMs = -1, backMs = -1, soundMs = -1, dropoutMs = -1, exitedMs = -1;
};

// A negative value prints as a dash, so a difference with an unset time needs no check of its own:
// silentMs -1 and cutMs 5000 give -5001 and "-", while 1500 gives "1.5 s".
QString seconds(qint64 ms) {
    return ms < 0 ? QStringLiteral("-") : QString::number(ms / 1000.0, 'f', 1) + u" s";
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AudioPlayer::initBackend();
    QList<int> outages;
    for (int i = 1; i < argc; ++i) outages << QString::fromUtf8(argv[i]).toInt();
    if (outages.isEmpty()) outages = {3, 10, 60};

    // Declared before the network and the monitor, so it is destroyed after them; the monitor and
    // the players below all use its address.
    olvani::test::PrivatePulse pulse;
    if (pulse.address().isEmpty()) {
        std::fprintf(stderr, "pulseaudio could not be started\n");
        return 1;
    }
    LocalNetwork network(QStringLiteral(OLVANI_SOURCE_DIR), QStringLiteral(OLVANI_BUILD_DIR));
    if (!network.start()) {
        std::fprintf(stderr, "network did not start:\n%s\n", qPrintable(network.log()));
        return 1;
    }
    AudibleMonitor monitor(pulse.address(), QStringLiteral("olvani_null.monitor"));
    const QString url = network.mountUrl(QStringLiteral("pop"));

    // mpv only where it is installed (it is not part of the project's packages).
    QStringList players{QStringLiteral("handler"), QStringLiteral("gst-play-1.0")};
    if (!QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty())
        players << QStringLiteral("mpv");
    else
        std::printf("mpv is not installed: no figures for it\n");
    std::printf(
        "outage | player       | silent after cut | source back | sound back | "
        "back -> sound | back-off bound (back -> next attempt)\n");
    for (int outage : outages) {
        for (const QString& player : players) {
            const bool handlerRun = player == u"handler";
            network.ctl({QStringLiteral("wait-ready")});
            // Declared before the handler and the process, whose callbacks write into it by
            // reference. Both are destroyed first, so a process killed by its destructor can still
            // record its exit here.
            Outcome o;
            std::unique_ptr<FmBaseHandler> handler;
            QProcess gstPlay;
            qint64 startMs = monitor.nowMs();
            if (handlerRun) {
                handler = std::make_unique<SimpleAudioHandler>();
                handler->player()->setAudioSink(u"pulsesink server=\"" + pulse.address() +
                                                u"\" device=olvani_null");
                // Only the first scheduled reconnect counts as the dropout; later attempts in the
                // same outage must not move the start of the back-off schedule.
                QObject::connect(handler.get(), &FmBaseHandler::reconnectScheduled, [&] {
                    if (o.dropoutMs < 0) o.dropoutMs = monitor.nowMs();
                });
                Station s;
                s.id = s.name = s.genre = QStringLiteral("pop");
                s.streamUrl = url;
                handler->playStation(s);
            } else {
                // The other players take no server argument here: the PulseAudio client library
                // reads both variables, so they have to be set before the process starts.
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("PULSE_SERVER"), pulse.address());
                env.insert(QStringLiteral("PULSE_SINK"), QStringLiteral("olvani_null"));
                gstPlay.setProcessEnvironment(env);
                gstPlay.setProcessChannelMode(QProcess::MergedChannels);
                if (player == u"mpv")
                    gstPlay.start(QStringLiteral("mpv"),
                                  {QStringLiteral("--no-video"), QStringLiteral("--really-quiet"),
                                   QStringLiteral("--ao=pulse"), url});
                else
                    gstPlay.start(player, {QStringLiteral("-q"), url});
                QObject::connect(&gstPlay, &QProcess::finished,
                                 [&] { o.exitedMs = monitor.nowMs(); });
            }
            // A player that is audible after 0.8 s is still not cut before 3 s have passed. One
            // that is not heard within 20 s gets a row saying so, and `continue` leaves its
            // cleanup to the destructors.
            if (!QTest::qWaitFor(
                    [&] { return monitor.audible() && monitor.nowMs() - startMs > 3000; }, 20000)) {
                std::printf("%5d s | %-12s | never heard before the cut\n", outage,
                            qPrintable(player));
                continue;
            }
            // Taken before the command is sent, so the time the command needs counts towards the
            // silence figure.
            o.cutMs = monitor.nowMs();
            // Keeps only the first silent tick. The timer goes on during the wait after the cut,
            // so a buffer that runs dry only once the source is back is still noticed.
            QTimer silence;
            QObject::connect(&silence, &QTimer::timeout, [&] {
                if (o.silentMs < 0 && !monitor.audible(300)) o.silentMs = monitor.nowMs();
            });
            silence.start(20);
            // The time-out leaves 30 s beyond the outage, 90000 ms for 60 s. The return of this
            // call is taken as the moment the source is back.
            network.ctl(
                {QStringLiteral("cut-source"), QStringLiteral("pop"), QString::number(outage)},
                (outage + 30) * 1000);
            o.backMs = monitor.nowMs();
            // Sound again after a silence, or the buffer covered the whole outage.
            (void)QTest::qWaitFor(
                [&] {
                    // Sound must be more than 300 ms younger than the silence: with silentMs 4000,
                    // lastAudibleMs has to pass 4300.
                    if (o.silentMs >= 0 && monitor.lastAudibleMs() > o.silentMs + 300) return true;
                    return o.silentMs < 0 && monitor.nowMs() - o.backMs > 3000;
                },
                (handlerRun ? 40 : 45) * 1000 + outage * 1000);
            // Tested again because the wait also ends on its time-out or without a gap.
            // lastAudibleMs is the latest sound, not the first after the gap, but the wait stops
            // soon after the condition holds, which keeps the two close.
            if (o.silentMs >= 0 && monitor.lastAudibleMs() > o.silentMs + 300)
                o.soundMs = monitor.lastAudibleMs();
            QString bound = QStringLiteral("-");
            if (handlerRun && o.dropoutMs >= 0) {
                // The schedule counts from the dropout, the printed bound from the source's
                // return. With a dropout at 10000 and the source back at 13000, an attempt 3500
                // after the dropout gives a bound of 0.5 s. A dropout later than the return counts
                // as 0.
                const qint64 next =
                    o.dropoutMs + nextAttemptAfter(std::max<qint64>(o.backMs - o.dropoutMs, 0));
                bound = seconds(next - o.backMs);
            }
            QString after = QStringLiteral("-");
            // The order matters: an exit is reported only when there was a silence and no sound
            // followed it.
            if (o.soundMs >= 0)
                after = seconds(o.soundMs - o.backMs);
            else if (o.silentMs < 0)
                after = QStringLiteral("no gap");
            else if (o.exitedMs >= 0)
                after = u"exited " + seconds(o.exitedMs - o.cutMs) + u" after cut";
            else
                after = QStringLiteral("silent for good");
            std::printf("%5d s | %-12s | %16s | %11s | %10s | %13s | %s\n", outage,
                        qPrintable(player), qPrintable(seconds(o.silentMs - o.cutMs)),
                        qPrintable(seconds(o.backMs - o.cutMs)),
                        qPrintable(o.soundMs < 0 ? u"-"_qs : seconds(o.soundMs - o.cutMs)),
                        qPrintable(after), qPrintable(bound));
            // Output to a pipe or file is block buffered, and a run can take minutes; this shows
            // each row as soon as it is done.
            std::fflush(stdout);
            if (handler) {
                // stop() finishes asynchronously, so events are processed for up to 5 s before the
                // handler is destroyed.
                const QFuture<void> stopped = handler->stop();
                (void)QTest::qWaitFor([&] { return stopped.isFinished(); }, 5000);
            }
            handler.reset();
            // A player that exited by itself is skipped. The others get 3 s to end before they are
            // killed, and the last wait collects the process.
            if (gstPlay.state() != QProcess::NotRunning) {
                gstPlay.terminate();
                if (!gstPlay.waitForFinished(3000)) gstPlay.kill();
                gstPlay.waitForFinished();
            }
            QTest::qWait(1000);
        }
    }
    return 0;
}
