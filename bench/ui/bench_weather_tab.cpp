// Whole-app figures of the weather tab, driven from outside by real X input (see
// weather_tab.sh): the app starts as the runner starts it, then prints on stdout
//   ready                       the radio tab is up and the weather tab has its cities
//   weather-frame <t>           the first frame with the dotted map and its city dots
//   berlin-presses <n>          how many clicks open Berlin's screen (see berlinTarget)
//   berlin-point <x> <y>        where to click, on the screen
//   berlin-point2 <x> <y>       where to click the second time (after Berlin is selected)
//   berlin-frame <t>            the first frame of Berlin's screen with its dots
//   cpu <share>                 CPU share of one core over the idle window, in %
// Times are CLOCK_REALTIME seconds, comparable with `date +%s.%N` in the script.
#include "bench_app.h"
#include "core/germany_states.h"
#include "core/weather_map.h"
#include "find_item.h"
#include "startup/startup.h"
#include "ui/main_shell_state.h"
#include "ui/weather/bundesland_detail_screen_state.h"
#include "ui/weather/map_painters.h"
#include "ui/weather/weather_map_screen_state.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTimer>

#include <time.h>
#include <unistd.h>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

namespace {

double now() {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

template <typename T>
T* stateOf(QQuickWindow* window, const char* name) {
    auto* item = findByName<QQuickItem>(window->contentItem(), QString::fromLatin1(name));
    return item ? qvariant_cast<T*>(item->property(name[0] == 'm' ? "shellState" : "screenState"))
                : nullptr;
}

// A painter of type T below `item` that is shown and has its dots.
template <typename T>
bool paintedDots(QQuickItem* item) {
    if (auto* painter = qobject_cast<T*>(item))
        if (painter->isVisible() && painter->grid()) return true;
    for (QQuickItem* child : item->childItems())
        if (paintedDots<T>(child)) return true;
    return false;
}

// Where to press on the Germany map for Berlin's screen, and how often: once where a press
// inside Berlin lies 28 px or more from every city dot; else twice just below Berlin's own
// dot (inside Berlin, off the dot's disc and the tooltip): the first press selects the
// city, the second opens the state under it.
struct StateTarget {
    QPointF point;
    int presses = 0;
};

StateTarget berlinTarget(const WeatherMapScreenState& weather) {
    const QSizeF area = weather.viewArea();
    const qsizetype berlin = bundeslandNamed(u"Berlin") - bundeslaender().constData();
    StateTarget beside;
    for (double y = 0; y < area.height(); y += 1) {
        for (double x = 0; x < area.width(); x += 1) {
            const GermanyMapTap tap = germanyMapTap(weather.cities(), area, {x, y});
            if (tap.action == GermanyMapTap::Action::openState && tap.index == berlin)
                return {{x, y}, 1};
            if (beside.presses || tap.action != GermanyMapTap::Action::selectCity ||
                germanyStateAt(area, {x, y}) != berlin)
                continue;
            const CityWeather& city = weather.cities().at(tap.index);
            const QPointF d = latLonToXY(germanyBounds, city.lat, city.lon, area) - QPointF(x, y);
            // Below the dot: the selected city's tooltip stands above it.
            if (city.name == u"Berlin" && d.y() < -10) beside = {{x, y}, 2};
        }
    }
    return beside;
}

void say(const char* format, double a = 0, double b = 0) {
    std::printf(format, a, b);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 20;

    QQuickWindow* window = nullptr;
    bool weatherBeforeFrame = false, berlinBeforeFrame = false;
    bool weatherShown = false, berlinShown = false, secondPointShown = false;
    QTimer idleEnd;
    idleEnd.setSingleShot(true);
    double cpuStart = 0, wallStart = 0;

    startAppWindow(app, [&](QQuickWindow* shown) {
        window = shown;
        QObject::connect(window, &QQuickWindow::afterAnimating, &app, [&] {
            auto* shell = stateOf<MainShellState>(window, "mainShell");
            auto* weather = stateOf<WeatherMapScreenState>(window, "weatherTab");
            if (!weatherShown && shell && weather && shell->tab() == 2)
                weatherBeforeFrame = weather->dots()->count() > 0 &&
                                     paintedDots<DottedGermanyPainter>(window->contentItem());
            auto* berlin = stateOf<BundeslandDetailScreenState>(window, "bundeslandDetailScreen");
            if (!berlinShown && berlin)
                berlinBeforeFrame = berlin->dots()->count() > 0 &&
                                    paintedDots<StateDottedPainter>(window->contentItem());
        });
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
            if (weatherBeforeFrame && !weatherShown) {
                weatherShown = true;
                say("weather-frame %.6f", now());
                auto* weather = stateOf<WeatherMapScreenState>(window, "weatherTab");
                auto* frame =
                    findByName<QQuickItem>(window->contentItem(), QStringLiteral("mapFrame"));
                const StateTarget target = berlinTarget(*weather);
                const QPointF global = frame->mapToGlobal(
                    target.point + QPointF(weather->margin(), weather->margin()));
                std::printf("berlin-presses %d\n", target.presses);
                say("berlin-point %.0f %.0f", global.x(), global.y());
            }
            // Once Berlin is selected, the card below the map has made the map smaller: the
            // second press goes just below Berlin's dot where it is now.
            auto* weather = stateOf<WeatherMapScreenState>(window, "weatherTab");
            if (weatherShown && !secondPointShown && weather && weather->selectedCity() &&
                weather->selectedCity()->name == u"Berlin") {
                for (const CityDotRow& dot : weather->dots()->rows()) {
                    if (dot.name != u"Berlin") continue;
                    secondPointShown = true;
                    auto* frame =
                        findByName<QQuickItem>(window->contentItem(), QStringLiteral("mapFrame"));
                    const QPointF global = frame->mapToGlobal(dot.centre + QPointF(0, 12));
                    say("berlin-point2 %.0f %.0f", global.x(), global.y());
                }
            }
            if (berlinBeforeFrame && !berlinShown) {
                berlinShown = true;
                say("berlin-frame %.6f", now());
            }
        });
    });

    // The script sends "idle" on stdin once it has closed Berlin's screen again.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            return;
        }
        cpuStart = cpuSeconds();
        wallStart = now();
        idleEnd.start(idleSeconds * 1000);
    });
    QObject::connect(&idleEnd, &QTimer::timeout, &app, [&] {
        say("cpu %.2f", 100.0 * (cpuSeconds() - cpuStart) / (now() - wallStart));
        app.exit(0);
    });

    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!window) return;
        auto* weather = stateOf<WeatherMapScreenState>(window, "weatherTab");
        if (!weather || weather->loading() || weather->cities().isEmpty()) return;
        poll.stop();
        QTimer::singleShot(1000, &app, [] { say("ready"); });  // let start-up settle
    });
    poll.start();
    return app.exec();
}
