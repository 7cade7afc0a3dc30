// Whole-app figures of the radio tab: launch to the first frame that shows
// station cards, then CPU share and peak RSS over a window of steady playback
// with the radio tab visible. Run it through radio_tab.sh (Xvfb, sound server,
// session bus and the local network).
#include "bench_app.h"
#include "find_item.h"
#include "startup.h"
#include "ui/player_screen_state.h"
#include "ui/ui_effects.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

// Refers to the statically linked QML plugin so that the linker keeps it. The macro has to stand
// outside any namespace.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

namespace {

// Seconds since the process was started (from /proc, so loading the libraries counts).
double secondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = stat.readAll();
    // The process name in parentheses may itself hold spaces or ')', so splitting starts after the
    // last ')' and its space. Index 0 is then field 3, which makes index 19 field 22.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();  // field 22 of stat
    timespec now{};
    // The start time counts from boot, so it needs the clock that also counts from boot and
    // includes suspended time.
    clock_gettime(CLOCK_BOOTTIME, &now);
    // At 100 ticks per second, 12345 ticks are 123.45 s after boot; at 125.00 s the result is
    // 1.55.
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK));
}

// `key` includes the colon: for "VmHWM:", a line with "204800 kB" after it gives 204800. The
// result is -1 if the file cannot be read or no line matches.
long statusKb(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Searches depth first and stops at the first match. isVisible() also takes hidden parents into
// account, and the width test leaves out cards that have no size yet.
bool hasVisibleCard(QQuickItem* item) {
    if (item->objectName().startsWith(QStringLiteral("card_")) && item->isVisible() &&
        item->width() > 0)
        return true;
    for (QQuickItem* child : item->childItems())
        if (hasVisibleCard(child)) return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const int windowSeconds = argc > 1 ? std::atoi(argv[1]) : 20;

    double firstCardsFrame = -1;
    // Set before a frame is rendered and read after it is swapped, so the launch time belongs to a
    // frame whose item tree already had a card.
    bool cardsBeforeFrame = false;
    int frames = 0;
    int glowTicks = 0, dotTicks = 0;
    // Experiments: other tick intervals for the two effect clocks.
    if (qEnvironmentVariableIsSet("BENCH_GLOW_MS"))
        AnimatedGlowBackground::clock()->setTickMs(qEnvironmentVariableIntValue("BENCH_GLOW_MS"));
    if (qEnvironmentVariableIsSet("BENCH_PULSE_MS"))
        PulsingDot::clock()->setTickMs(qEnvironmentVariableIntValue("BENCH_PULSE_MS"));
    QObject::connect(AnimatedGlowBackground::clock(), &RepeatingClock::tick, &app,
                     [&] { ++glowTicks; });
    QObject::connect(PulsingDot::clock(), &RepeatingClock::tick, &app, [&] { ++dotTicks; });
    QQuickWindow* window = nullptr;

    // The callback runs from the event loop inside app.exec(), while main's locals, captured by
    // reference, are still alive.
    startAppWindow(app, [&](QQuickWindow* shown) {
        window = shown;
        // Once a card has been found the tree is not searched again, which keeps this walk out of
        // the measured window.
        QObject::connect(window, &QQuickWindow::afterAnimating, &app, [&] {
            if (!cardsBeforeFrame) cardsBeforeFrame = hasVisibleCard(window->contentItem());
        });
        // With a threaded render loop this signal comes from the render thread; `app` as the
        // context moves the lambda to the main thread, where the poll reads the same counters.
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
            ++frames;
            if (cardsBeforeFrame && firstCardsFrame < 0)
                firstCardsFrame = secondsSinceProcessStart();
        });
    });

    // Once the cards are there: play the selected station, let it settle, then measure.
    QTimer poll;
    QElapsedTimer phase;
    // The steps only move forward, at most one per poll tick; a `return` without a change of step
    // means trying again on the next tick.
    enum { waitCards, waitPlaying, settle, measure } step = waitCards;
    double cpuStart = 0;
    int framesStart = 0;
    PlayerScreenState* screen = nullptr;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        switch (step) {
            case waitCards:
                if (firstCardsFrame < 0 || !window) return;
                // The player screen or its service may not exist yet when the first cards are
                // drawn, so both are looked up until they are there.
                if (auto* item = findByName<QQuickItem>(window->contentItem(),
                                                        QStringLiteral("playerScreen")))
                    screen = qvariant_cast<PlayerScreenState*>(item->property("screenState"));
                if (!screen || !screen->service()) return;
                screen->playStationById(screen->service()->selectedId().value_or(QString()));
                step = waitPlaying;
                phase.start();
                return;
            case waitPlaying:
                if (!screen->playing()) {
                    if (phase.elapsed() > 15000) {
                        std::fprintf(stderr, "the station did not start playing\n");
                        app.exit(1);
                    }
                    return;
                }
                step = settle;
                phase.start();
                return;
            case settle:
                // Two seconds of playback pass before the baselines are taken, so the work of
                // starting the stream stays out of the CPU share.
                if (phase.elapsed() < 2000) return;
                step = measure;
                cpuStart = cpuSeconds();
                // `frames` keeps counting from launch and is subtracted later, while the tick
                // counters simply restart at zero.
                framesStart = frames;
                glowTicks = dotTicks = 0;
                phase.start();
                // Polls once a second from here, so that the benchmark's own wake-ups add little
                // to the figures.
                poll.setInterval(1000);
                return;
            case measure:
                if (phase.elapsed() < windowSeconds * 1000) return;
                // The window ends on the first tick at or after its length, so the rates divide by
                // the time that really passed.
                const double wall = phase.elapsed() / 1000.0;
                const double cpu = cpuSeconds() - cpuStart;
                std::printf("launch to first frame with station cards: %.3f s\n", firstCardsFrame);
                // 3 s of CPU time over 20 s is 15 %. The time covers all threads, so the share can
                // exceed 100 %.
                std::printf(
                    "CPU share of one core over %.0f s (playing, radio tab visible): %.1f %%\n",
                    wall, 100.0 * cpu / wall);
                std::printf(
                    "frames rendered: %.1f per second (glow ticks %.1f/s, pulse ticks %.1f/s)\n",
                    (frames - framesStart) / wall, glowTicks / wall, dotTicks / wall);
                // The peak covers the whole life of the process, launch included, not just the
                // window; 204800 kB prints as 200.0 MB.
                std::printf("peak RSS: %.1f MB (now %.1f MB)\n", statusKb("VmHWM:") / 1024.0,
                            statusKb("VmRSS:") / 1024.0);
                std::fflush(stdout);
                app.exit(0);
                return;
        }
    });
    poll.start();
    return app.exec();
}
