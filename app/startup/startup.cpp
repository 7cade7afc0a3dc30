#include "startup/startup.h"

#include "data/desktop_notifications.h"
#include "data/kept_song_service.h"
#include "data/reminder_service.h"
#include "data/track_notifier.h"
#include "olvani/build_config.h"
#include "playback/audio_player.h"
#include "playback/audio_service.h"
#include "playback/audio_session.h"
#include "playback/fm_base_handler.h"
#include "playback/network_watch.h"
#include "playback/sleep_inhibitor.h"
#include "session/listener_alerts.h"
#include "session/radio_session.h"
#include "session/sleep_timer.h"
#include "startup/app_log.h"
#include "startup/renderer.h"
#include "ui/app_globals.h"
#include "ui/shared/hover_targets.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlError>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStringList>
#include <QTranslator>

#include <execinfo.h>

#include <exception>

namespace olvani {

namespace {

QQmlApplicationEngine* engine = nullptr;

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The call stack at this point, one frame a line.
QString stackTrace() {
    void* frames[32];
    const int n = backtrace(frames, 32);
    char** symbols = backtrace_symbols(frames, n);
    QStringList lines;
    for (int i = 0; i < n && symbols; ++i) lines << QString::fromLocal8Bit(symbols[i]);
    free(symbols);
    return lines.join(u'\n');
}

// Step 1: a plug-in whose registration throws is reported and skipped.
void registerPlugins(const QList<PluginRegistrant>& plugins) {
    for (const PluginRegistrant& plugin : plugins) {
        try {
            plugin.registerPlugin();
        } catch (...) {
            qCWarning(lcApp).noquote() << "Plugin registration failed:" << plugin.name << "-"
                                       << errorText(std::current_exception());
        }
    }
}

// Qt's own texts (its file dialog where the desktop offers none, standard buttons) in
// German, as all of the app's are. Without Qt's translations installed they stay English.
void installQtTranslations() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* name : {"qtbase", "qtdeclarative"}) {
        auto* translator = new QTranslator(qApp);
        if (translator->load(QLocale(QLocale::German, QLocale::Germany), QString::fromLatin1(name),
                             QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            qCInfo(lcApp).noquote() << "no German translation of Qt's" << name << "in" << folder;
            delete translator;
        }
    }
}

// Step 5: every error the Qt Quick engine reports becomes two log lines, the error's
// text and where it happened; nothing is re-thrown or shown.
void installErrorHandler(QQmlApplicationEngine* e) {
    e->setOutputWarningsToStandardError(false);
    QObject::connect(e, &QQmlEngine::warnings, e, [](const QList<QQmlError>& errors) {
        for (const QQmlError& error : errors) {
            qCWarning(lcApp).noquote() << "Qt Quick error:" << error.description();
            qCWarning(lcApp).noquote() << QStringLiteral("  at %1:%2:%3")
                                              .arg(error.url().toString())
                                              .arg(error.line())
                                              .arg(error.column());
        }
    });
}

// The desktop's media controls may bring the window forward (MPRIS Raise) and know the app
// by its desktop entry.
AudioServiceConfig audioServiceConfig() {
    return {.canRaise = true, .desktopEntry = QString::fromUtf8(build::appId)};
}

// Step 6: a failing audio session is logged and start-up goes on.
QFuture<void> configureAudioSession() {
    QFuture<void> configured;
    try {
        configured = AudioSession::instance()->configure(AudioSessionPreset::music);
    } catch (...) {
        qCWarning(lcApp).noquote()
            << "Configuring the audio session failed:" << errorText(std::current_exception());
        return QtFuture::makeReadyFuture();
    }
    return configured.onFailed([](const std::exception& e) {
        qCWarning(lcApp).noquote() << "Configuring the audio session failed:" << e.what();
    });
}

// Step 7: the background audio service, or the plain handler with the notice.
FmBaseHandler* startAudioService(const StartupOptions& options) {
    auto withSink = [&options](FmBaseHandler* handler) {
        if (!options.audioSink.isEmpty()) handler->player()->setAudioSink(options.audioSink);
        return handler;
    };
    AppGlobals* globals = AppGlobals::instance();
    FmBaseHandler* handler = nullptr;
    try {
        handler = AudioService::init([&] { return withSink(new OlvaniAudioHandler()); },
                                     audioServiceConfig(), options.bus);
        globals->setAudioServiceReady(true);
        QObject::connect(AudioService::instance(), &AudioService::raiseRequested, qApp,
                         &raiseRootWindow);
    } catch (const std::exception& e) {
        qCWarning(lcApp).noquote() << "Starting the audio service failed:" << e.what() << "\n"
                                   << stackTrace();
        handler = withSink(new SimpleAudioHandler(qApp));
        globals->setAudioServiceReady(false);
        globals->setAudioStatus(QStringLiteral("Hintergrund-Modus nicht verfügbar"), 0xFFFF9800);
        globals->setShowAudioStatus(true);
    }
    // The system stays awake while the radio plays, and a reconnect waiting out its back-off
    // runs as soon as the network is back.
    new SleepInhibitor(handler, QDBusConnection::systemBus(), qApp);
    new NetworkWatch(handler, qApp);
    return handler;
}

// The show reminders and the track notifications around the session, on the desktop's
// notification service; no track notification while one of the app's windows is active.
void buildAlerts(RadioSession* session, const StartupOptions& options) {
    auto* notifications =
        new DesktopNotifications(QString::fromUtf8(build::appId), options.bus, qApp);
    auto* reminders = new ReminderService(notifications, {}, {}, qApp);
    auto* tracks = new TrackNotifier(notifications, trackNotificationSpacing, qApp);
    auto* alerts =
        new ListenerAlerts(session, reminders, tracks, AppGlobals::instance()->keptSongs(), qApp);
    QObject::connect(alerts, &ListenerAlerts::raiseRequested, qApp, &raiseRootWindow);
    alerts->setWindowActive(QGuiApplication::focusWindow() != nullptr);
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, alerts,
                     [alerts](QWindow* window) { alerts->setWindowActive(window != nullptr); });
}

// The radio session around the one handler with its sleep timer, the kept songs and the
// services of the other tabs; all live as long as the process.
void buildSession(FmBaseHandler* handler, const StartupOptions& options) {
    auto* session = new RadioSession(handler, options.radio, qApp);
    session->setSleepTimer(new SleepTimer(session->sleepTarget(), {}, session));
    AppGlobals* globals = AppGlobals::instance();
    globals->setKeptSongs(new KeptSongService({}, qApp));
    globals->setSongRequests(new SongRequestService(options.songRequests, qApp));
    globals->setWeather(new WeatherService(options.weather, qApp));
    buildAlerts(session, options);
}

}  // namespace

QQmlApplicationEngine* rootEngine() {
    return engine;
}

void raiseRootWindow() {
    if (!engine) return;
    for (QObject* root : engine->rootObjects()) {
        if (auto* window = qobject_cast<QQuickWindow*>(root)) {
            window->show();
            window->raise();
            window->requestActivate();
        }
    }
}

QFuture<void> startApp(const StartupOptions& options) {
    Q_ASSERT(qApp);
    registerPlugins(options.plugins);  // 1
    // 2: the toolkit's binding is the QGuiApplication the host created; its windows get
    // their renderer before the first one exists.
    applyRendererChoice();
    AudioPlayer::initBackend();  // 3
    // 4: the system overlay style (transparent status bar, light icons) has no desktop
    // counterpart: no status bar is drawn over the window.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    installQtTranslations();
    engine = new QQmlApplicationEngine(qApp);
    engine->addImportPath(QStringLiteral(":/"));
    installErrorHandler(engine);  // 5

    return configureAudioSession().then(qApp, [options] {   // 6
        buildSession(startAudioService(options), options);  // 7
        if (!options.rootUrl.isEmpty()) {                   // 8
            engine->load(QUrl(options.rootUrl));
            if (engine->rootObjects().isEmpty())
                qCCritical(lcApp) << "The root view could not be loaded:" << options.rootUrl;
            for (QObject* root : engine->rootObjects())
                if (auto* window = qobject_cast<QQuickWindow*>(root))
                    HoverTargets::trimAfterEachFrame(window);
        }
    });
}

}  // namespace olvani
