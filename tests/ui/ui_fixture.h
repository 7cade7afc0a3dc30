// Shared by the view tests: the radio session with its live-data service against a
// scripted loopback server serving the evening's fixtures, a real audio handler
// playing a loopback stream into a fake sink, the weather service against the same
// server, and the views of the app's QML module created in an offscreen window.
#pragma once

#include "data/live_radio_service.h"
#include "data/song_request_service.h"
#include "data/weather_service.h"
#include "fixtures.h"
#include "loopback_stream.h"
#include "playback/audio_player.h"
#include "playback/fm_base_handler.h"
#include "service_fixture.h"
#include "session/radio_session.h"
#include "test_http_server.h"
#include "ui/app_globals.h"
#include "ui/shared/toast_queue.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>
#include <optional>

namespace olvani::testing {

// A route host over a mini player (the sheet and the tuner open from it);
// `service` is required, `bar` is the bar's state.
inline const QByteArray kBarInRouteHost = R"(
import QtQuick
import de.olvani.OlvaniFM
RouteHost {
    id: host
    readonly property alias bar: miniBar.barState
    Component.onCompleted: Routes.host = host
    MiniPlayerBar { id: miniBar; y: 8; x: 100; width: 600; height: 72 }
}
)";

struct UiFixture {
    TestHttpServer server;
    FakePrefs prefs;
    std::unique_ptr<test::LoopbackStream> stream;
    std::unique_ptr<FmBaseHandler> handler;
    // The session's service once makeService() built it.
    std::unique_ptr<RadioSession> session;
    LiveRadioService* service = nullptr;
    std::unique_ptr<WeatherService> weather;
    std::unique_ptr<SongRequestService> songRequests;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QPointer<QQuickItem> root;
    QDateTime clock = QDateTime(QDate(2026, 12, 14), QTime(21, 30));  // a Monday

    static QByteArray& mp3() {
        static QByteArray data = test::makeMp3(4.0);
        return data;
    }

    // The evening's station list, every stream served by the loopback stream.
    QByteArray stationsDocument() const {
        return fixture(QStringLiteral("stations.json"), stream->url({}));
    }

    bool setUp() {
        LocalPrefs::resetForTesting();
        prefs.install();
        ToastQueue::instance()->clear();
        ToastQueue::instance()->setDurationMs(60'000);
        if (!server.listen()) return false;
        stream = std::make_unique<test::LoopbackStream>(mp3());
        if (!stream->listen()) return false;
        server.setResponse(stationsPath, ScriptedResponse::json(stationsDocument()));
        // The weather tab asks this server too (no cities), never the build's API base.
        server.setResponse("/fm/api/weather/germany", ScriptedResponse::json(R"({"cities": []})"));
        WeatherConfig weatherConfig;
        weatherConfig.apiBaseUrl = server.baseUrl();
        weather = std::make_unique<WeatherService>(weatherConfig);
        AppGlobals::instance()->setWeather(weather.get());
        server.setResponse(schedulePath,
                           ScriptedResponse::json(fixture(QStringLiteral("schedule.json"))));
        server.setResponse(statusesPath,
                           ScriptedResponse::json(fixture(QStringLiteral("statuses.json"))));

        handler = std::make_unique<SimpleAudioHandler>();
        handler->player()->setAudioSink(QStringLiteral("fakesink sync=true"));
        return true;
    }

    // The service's configuration: this server, short time-outs, a poll an hour, our clock.
    LiveRadioConfig radioConfig() {
        LiveRadioConfig config;
        config.apiBaseUrl = server.baseUrl();
        config.streamBaseUrl = server.baseUrl();
        config.stationsTimeout = std::chrono::milliseconds(2000);
        config.scheduleTimeout = std::chrono::milliseconds(2000);
        config.statusesTimeout = std::chrono::milliseconds(2000);
        config.pollPeriod = std::chrono::hours(1);
        config.clock = [this] { return clock; };
        return config;
    }

    // The radio session around `audio` (none: `handler`), its service built from `config`.
    void makeService(std::optional<LiveRadioConfig> config = std::nullopt,
                     FmBaseHandler* audio = nullptr) {
        session = std::make_unique<RadioSession>(audio ? audio : handler.get(),
                                                 config ? *config : radioConfig());
        service = session->service();
    }

    // The requests tab's service against this server.
    void makeSongRequests(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000)) {
        SongRequestConfig config;
        config.apiBaseUrl = server.baseUrl();
        config.listTimeout = config.submitTimeout = config.spotifyTimeout = timeout;
        songRequests = std::make_unique<SongRequestService>(config);
        AppGlobals::instance()->setSongRequests(songRequests.get());
    }

    // Creates `qml` (a snippet importing the app's module) in an offscreen window of `size`.
    QQuickItem* load(const QByteArray& qml, QSize size, const QVariantMap& properties = {}) {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        window = std::make_unique<QQuickWindow>();
        window->resize(size);
        QQmlComponent component(engine.get());
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/View.qml")));
        if (component.isError()) {
            qWarning() << component.errors();
            return nullptr;
        }
        QObject* object = component.createWithInitialProperties(properties);
        auto* item = qobject_cast<QQuickItem*>(object);
        if (!item) {
            qWarning() << component.errors();
            delete object;
            return nullptr;
        }
        item->setParentItem(window->contentItem());
        item->setParent(window->contentItem());  // dies with the window
        root = item;
        item->setSize(size);
        window->show();
        return item;
    }

    void resize(QQuickItem* item, QSize size) {
        window->resize(size);
        item->setSize(size);
    }

    void tearDown() {
        delete root.data();
        window.reset();
        engine.reset();
        session.reset();
        service = nullptr;
        weather.reset();
        songRequests.reset();
        if (handler) {
            handler->wantPlaying = false;
            finish(handler->stop());
        }
        handler.reset();
        stream.reset();
        ToastQueue::instance()->clear();
    }

    // A descendant of `root` with this object name, through object and visual children
    // (a Repeater's delegates are only the latter).
    template <typename T = QQuickItem>
    static T* find(QObject* root, const QString& name) {
        if (!root) return nullptr;
        if (T* hit = root->findChild<T*>(name)) return hit;
        auto* item = qobject_cast<QQuickItem*>(root);
        if (!item) return nullptr;
        for (QQuickItem* child : item->childItems()) {
            if (child->objectName() == name)
                if (T* hit = qobject_cast<T*>(child)) return hit;
            if (T* hit = find<T>(child, name)) return hit;
        }
        return nullptr;
    }

    // With OLVANI_SCREENS_DIR set, saves the window as <dir>/<name>.png (after
    // `settleMs`, for transitions to end): the pictures of a view's states.
    void saveScreen(const QString& name, int settleMs = 600) {
        const QString dir = qEnvironmentVariable("OLVANI_SCREENS_DIR");
        if (dir.isEmpty() || !window) return;
        QTest::qWait(settleMs);
        const QString file = dir + u'/' + name + u".png";
        if (!window->grabWindow().save(file)) qWarning() << "could not save" << file;
    }

    bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10'000) {
        return QTest::qWaitFor(condition, timeoutMs);
    }
};

}  // namespace olvani::testing
