// Saves a PNG of one state of the app, offscreen: olvani_screens <state> <file.png> [width]
// States: loading, loaded, playing, error (the radio tab); requests-form,
// requests-errors (sent blank), requests-locked (a Spotify link resolved),
// requests-list (after four requests were sent) of the requests tab; weather (the weather
// tab with its first city selected), berlin (Berlin's screen over the weather tab);
// dialog (the notification-permission dialog over the radio tab; scripts/screens saves it
// once with the software renderer and once with OpenGL), sheet-snack (the now-playing sheet
// with the snack bar of a copied track), sheet-timer (the sheet with a sleep timer running
// and its menu open), kept-songs (the list of kept songs over the sheet), kept-songs-save
// (its save dialog); settings (the settings page with the track notifications on and two
// reminders), schedule-week (the week's schedule with a reminder), schedule-bell (a show's
// bell with its choices open). scripts/screens runs it against the local network.
#include "data/kept_song_service.h"
#include "data/method_channel.h"
#include "find_item.h"
#include "session/listener_alerts.h"
#include "session/radio_session.h"
#include "startup/startup.h"
#include "ui/app_globals.h"
#include "ui/main_shell_state.h"
#include "ui/radio/mini_player_bar_state.h"
#include "ui/radio/now_playing_sheet.h"
#include "ui/radio/player_screen_state.h"
#include "ui/requests/song_request_screen_state.h"
#include "ui/shared/toast_queue.h"
#include "ui/weather/bundesland_detail_screen_state.h"
#include "ui/weather/weather_map_screen_state.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>

// Shows the app offscreen in the state named on the command line, saves the window as an image and
// exits. The service configuration is set first, then startup delivers the window, and from then
// on a 100 ms timer walks the interface to the wanted state through the screen state objects that
// the QML items carry. Each tick looks at what has been reached and takes at most the next step,
// so nothing blocks the event loop that the network replies need. Once the state holds, the timer
// stops and one delayed shot takes the picture.
Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

using namespace olvani;

namespace {

// Drives the requests tab towards `state`, one step per call; true once it is there.
bool driveRequestsTab(const QString& state, SongRequestScreenState* requests, QQuickItem* tab,
                      bool& started, int& sent) {
    // Nothing is typed or sent while the tab still loads; the caller simply asks again on its next
    // tick.
    if (requests->loading()) return false;
    // `started` lives in main and outlasts the call, so a step that must happen once is not
    // repeated by the next tick.
    if (state == u"requests-errors" && !started) {
        requests->artistField()->setText(QStringLiteral("Nordlicht Kollektiv"));
        requests->submit();  // title and name blank
        started = true;
    } else if (state == u"requests-locked" && !started) {
        requests->spotifyField()->setText(
            QStringLiteral("https://open.spotify.com/track/oHXuH3pWUZSJEfO0jY1TH9"));
        requests->resolveSpotify();
        started = true;
    } else if (state == u"requests-list") {
        // Artist, title, name and message of each request. The texts are UTF-8, hence fromUtf8
        // below for the umlauts and the ş.
        static const char* const songs[][4] = {
            {"Hafenkinder", "Möwen über Kiel", "Lena", "Für meine Schwester in Kiel!"},
            {"Rostfrei", "Dieselherz", "Tom", ""},
            {"Mira Sonnenfeld", "Tausend Kilometer", "Ayşe", "Bitte am Freitagabend, wenn ich Schicht habe"},
            {"The Paper Lanterns", "Midnight Tram", "Jonas", ""},
        };
        // One request at a time: the next is filled in only after the previous one has left, since
        // all four go through the same form fields. With `sent` at 2, for example, two have been
        // submitted and the third row is next.
        if (requests->sending()) return false;
        if (sent < 4) {
            requests->artistField()->setText(QString::fromUtf8(songs[sent][0]));
            requests->titleField()->setText(QString::fromUtf8(songs[sent][1]));
            requests->nameField()->setText(QString::fromUtf8(songs[sent][2]));
            requests->messageField()->setText(QString::fromUtf8(songs[sent][3]));
            requests->submit();
            ++sent;
            return false;
        }
        // Having submitted four is not enough; the picture needs them in the list, so wait until
        // the count has caught up.
        if (requests->requestCount() < 4) return false;
        ToastQueue::instance()->clear();
        // Scroll down to the list.
        auto* scroll = findByName<QQuickItem>(tab, QStringLiteral("requestScroll"));
        auto* list = findByName<QQuickItem>(tab, QStringLiteral("listCards"));
        // mapToItem gives the list's place relative to the visible area, so the current contentY
        // is added to get its place in the content; 24 leaves a margin above. This makes a
        // repeated call harmless: with the list at 400 and contentY 0 the result is 376, and on
        // the next tick the list maps to 24, and 24 + 376 - 24 is 376 again.
        scroll->setProperty("contentY", list->mapToItem(scroll, QPointF()).y() +
                                            scroll->property("contentY").toDouble() - 24);
        return true;
    }
    // The lock appears only when the link has been resolved, so this stays false for the ticks in
    // between. The other states are done when nothing is being sent, which for the plain form
    // holds without any step.
    if (state == u"requests-locked") return requests->spotifyLocked();
    return !requests->sending();
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(
            stderr,
            "usage: olvani_screens <loading|loaded|playing|error|requests-form|requests-errors|"
            "requests-locked|requests-list|weather|berlin|dialog|sheet-snack|sheet-timer|"
            "kept-songs|kept-songs-save|settings|schedule-week|schedule-bell> <file.png>\n");
        return 64;
    }
    const QString state = QString::fromUtf8(argv[1]);
    const QString file = QString::fromUtf8(argv[2]);

    // Loading: a server that accepts and never answers; error: nobody listens.
    QTcpServer silent;
    StartupOptions options;
    if (state == u"loading" || state == u"error") {
        silent.listen(QHostAddress::LocalHost);
        LiveRadioConfig config;
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
        config.apiBaseUrl = config.streamBaseUrl = base;
        if (state == u"error") {
            silent.close();
            config.stationsTimeout = std::chrono::milliseconds(200);
        }
        options.radio = config;
    }

    // The app fits its first window to the screen, which offscreen is 800 x 600: the
    // pictures are taken at the app's own size all the same.
    const QSize size(argc > 3 ? std::atoi(argv[3]) : 1280, 800);
    QQuickWindow* window = nullptr;
    startApp(options).then(&app, [&] {
        if (rootEngine() && !rootEngine()->rootObjects().isEmpty())
            window = qobject_cast<QQuickWindow*>(rootEngine()->rootObjects().first());
        if (!window) app.exit(1);
    });

    QElapsedTimer clock;
    clock.start();
    bool started = false;
    int sent = 0;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!window) return;
        if (window->size() != size) window->resize(size);
        auto* screenItem =
            findByName<QQuickItem>(window->contentItem(), QStringLiteral("playerScreen"));
        auto* shellItem =
            findByName<QQuickItem>(window->contentItem(), QStringLiteral("mainShell"));
        if (!screenItem || !shellItem) return;
        auto* screen = qvariant_cast<PlayerScreenState*>(screenItem->property("screenState"));
        auto* shell = qvariant_cast<MainShellState*>(shellItem->property("shellState"));
        bool ready = false;
        if (state == u"loading") {
            ready = clock.elapsed() > 1500;
        } else if (state == u"error") {
            ready = screen->stationArea() == PlayerScreenState::StationArea::Error &&
                    clock.elapsed() > 1500;
        } else if (state == u"playing") {
            if (!started && screen->stationArea() == PlayerScreenState::StationArea::Grid &&
                screen->service()->statusesLoaded()) {
                screen->playStationById(screen->service()->selectedId().value_or(QString()));
                started = true;
            }
            ready = screen->playing() && clock.elapsed() > 4000;
        } else if (state.startsWith(u"requests")) {
            shell->setTab(1);
            auto* tab =
                findByName<QQuickItem>(window->contentItem(), QStringLiteral("requestsTab"));
            auto* requests = qvariant_cast<SongRequestScreenState*>(tab->property("screenState"));
            ready = driveRequestsTab(state, requests, tab, started, sent) &&
                    screen->service()->statusesLoaded() && clock.elapsed() > 2500;
        } else if (state == u"weather" || state == u"berlin") {
            shell->setTab(2);
            auto* weatherItem =
                findByName<QQuickItem>(window->contentItem(), QStringLiteral("weatherTab"));
            auto* weather =
                qvariant_cast<WeatherMapScreenState*>(weatherItem->property("screenState"));
            ready = !weather->loading() && clock.elapsed() > 2500;
            // The weather tab with a city's tooltip and card.
            if (ready && state == u"weather" && !weather->hasSelection()) weather->tapDot(0);
            if (ready && state == u"berlin") {
                if (!started) weather->openState(QStringLiteral("Berlin"));
                started = true;
                auto* page = findByName<QQuickItem>(window->contentItem(),
                                                    QStringLiteral("bundeslandDetailScreen"));
                auto* berlin =
                    page
                        ? qvariant_cast<BundeslandDetailScreenState*>(page->property("screenState"))
                        : nullptr;
                ready = berlin && !berlin->loading();
            }
        } else if (state == u"dialog") {
            // The desktop's report that notifications are off; the dialog follows a second later.
            if (!started && screen->service()->statusesLoaded()) {
                MethodChannel::invokeFromNative(MethodChannel::permissions,
                                                QStringLiteral("onNotificationPermissionResult"),
                                                false);
                started = true;
            }
            auto* dialog =
                window->findChild<QObject*>(QStringLiteral("notificationRecoveryDialog"));
            ready = dialog && dialog->property("opened").toBool();
        } else if (state == u"sheet-snack") {
            // Playing, the sheet open, a track in its history copied.
            auto* bar = qvariant_cast<MiniPlayerBarState*>(
                qvariant_cast<QQuickItem*>(screenItem->property("miniPlayer"))
                    ->property("barState"));
            if (!started && screen->stationArea() == PlayerScreenState::StationArea::Grid &&
                screen->service()->statusesLoaded()) {
                screen->playStationById(screen->service()->selectedId().value_or(QString()));
                started = true;
            }
            auto* sheetItem =
                findByName<QQuickItem>(window->contentItem(), QStringLiteral("nowPlayingSheet"));
            auto* sheet =
                sheetItem ? qvariant_cast<NowPlayingSheetState*>(sheetItem->property("sheetState"))
                          : nullptr;
            if (screen->playing() && !sheet) {
                bar->openNowPlaying();
                screen->service()->refresh();  // a poll while playing records the track
            } else if (sheet && sent == 0 && !sheet->history().isEmpty()) {
                sheet->copyTrack(
                    sheet->history().first().toMap().value(u"shareText"_qs).toString());
                sent = 1;
            }
            ready = sent == 1 && ToastQueue::instance()->visible();
        } else if (state == u"settings" || state.startsWith(u"schedule-")) {
            ListenerAlerts* alerts = ListenerAlerts::instance();
            const QList<ShowSlot>& schedule = screen->service()->schedule();
            if (!started && alerts && screen->service()->statusesLoaded() && schedule.size() > 1 &&
                clock.elapsed() > 2500) {
                started = true;
                alerts->setReminder(schedule.at(0), ReminderService::Mode::weekly);
                if (state == u"settings") {
                    alerts->setReminder(schedule.at(1), ReminderService::Mode::once);
                    alerts->setTrackNotifications(true);
                    QMetaObject::invokeMethod(
                        findByName<QQuickItem>(screenItem, QStringLiteral("settings")), "clicked");
                } else if (state == u"schedule-week") {
                    QMetaObject::invokeMethod(
                        findByName<QQuickItem>(screenItem, QStringLiteral("scheduleBlock")),
                        "weekRequested");
                } else {
                    auto* list = findByName<QQuickItem>(screenItem, QStringLiteral("stationList"));
                    auto* block =
                        findByName<QQuickItem>(screenItem, QStringLiteral("scheduleBlock"));
                    list->setProperty("contentY", block->y() - 120);
                    QMetaObject::invokeMethod(
                        findByName<QQuickItem>(screenItem, QStringLiteral("nextBell")), "clicked");
                }
                clock.restart();
            }
            ready = started && clock.elapsed() > 800;
        } else if (state == u"sheet-timer" || state.startsWith(u"kept-songs")) {
            // Playing, the sheet open; a sleep timer running and its menu open, or the track
            // on air kept (beside two kept earlier) and the list open over the sheet.
            auto* bar = qvariant_cast<MiniPlayerBarState*>(
                qvariant_cast<QQuickItem*>(screenItem->property("miniPlayer"))
                    ->property("barState"));
            if (!started && screen->stationArea() == PlayerScreenState::StationArea::Grid &&
                screen->service()->statusesLoaded()) {
                screen->playStationById(screen->service()->selectedId().value_or(QString()));
                started = true;
            }
            auto* root = window->contentItem();
            auto* sheetItem = findByName<QQuickItem>(root, QStringLiteral("nowPlayingSheet"));
            const char* const button =
                state == u"sheet-timer" ? "sheetSleepTimer" : "sheetKeptSongs";
            auto* open = findByName<QQuickItem>(root, QString::fromUtf8(button));
            if (screen->playing() && !sheetItem) {
                bar->openNowPlaying();
            } else if (sheetItem && open && sent == 0 && clock.elapsed() > 3000) {
                if (state == u"sheet-timer") {
                    SleepTimer* timer = RadioSession::instance()->sleepTimer();
                    timer->start(timer->now().addSecs(23 * 60 - 5));
                } else {
                    KeptSongService* kept = AppGlobals::instance()->keptSongs();
                    const QDateTime now = QDateTime::currentDateTime();
                    kept->keep({QStringLiteral("Hafenkinder"), QStringLiteral("Möwen über Kiel"),
                                QStringLiteral("rock"), QStringLiteral("Olvani Rock"),
                                now.addDays(-2).addSecs(-3600)});
                    kept->keep({std::nullopt, QStringLiteral("Tausend Kilometer"),
                                QStringLiteral("schlager"), QStringLiteral("Olvani Schlager"),
                                now.addDays(-1)});
                    if (auto* star = findByName<QQuickItem>(root, QStringLiteral("sheetStar"));
                        star && star->isVisible())
                        QMetaObject::invokeMethod(star, "clicked");
                    ToastQueue::instance()->clear();
                }
                QMetaObject::invokeMethod(open, "clicked");
                sent = 1;
                clock.restart();
            }
            if (sent == 1 && state == u"kept-songs-save" && clock.elapsed() > 800) {
                if (auto* save = findByName<QQuickItem>(root, QStringLiteral("keptSongsExport")))
                    QMetaObject::invokeMethod(save, "clicked");
                sent = 2;
                clock.restart();
            }
            ready = sent == (state == u"kept-songs-save" ? 2 : 1) && clock.elapsed() > 800;
        } else {
            ready = screen->service()->statusesLoaded() && clock.elapsed() > 2500;
        }
        if (!ready) {
            if (clock.elapsed() > 30000) {
                std::fprintf(stderr, "%s: the state did not come about\n", argv[1]);
                app.exit(1);
            }
            return;
        }
        poll.stop();
        QTimer::singleShot(600, &app, [&] {  // let the 300 ms highlight settle
            const QImage image = window->grabWindow();
            app.exit(image.save(file) ? 0 : 1);
        });
    });
    poll.start();
    return app.exec();
}
