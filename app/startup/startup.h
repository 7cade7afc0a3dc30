// Start-up: picks the renderer (startup/renderer.h), prepares the audio stack in
// a fixed order, creates the one audio handler of the process with the radio
// session around it, and runs the root view.
#pragma once

#include "data/live_radio_service.h"
#include "data/song_request_service.h"
#include "data/weather_service.h"

#include <QDBusConnection>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>

class QQmlApplicationEngine;

namespace olvani {

class FmBaseHandler;

// Start-up builds the radio session (session/radio_session.h), which holds the one
// audio handler, and the services of the other tabs; the process-wide globals (the
// audio-status notice, those services) live in AppGlobals (ui/app_globals.h). It
// writes them on the UI thread.

struct PluginRegistrant {
    QString name;
    std::function<void()> registerPlugin;
};

struct StartupOptions {
    // Native plug-ins of the host (for example the permissions channel's native side).
    QList<PluginRegistrant> plugins;
    // The bus the media controls are published on and desktop notifications are sent on.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A GStreamer sink description for the player; empty: the desktop's default output.
    QString audioSink;
    // Where the services ask; the defaults are the build constants and the usual time-outs.
    LiveRadioConfig radio;
    SongRequestConfig songRequests;
    WeatherConfig weather;
    // The root view to load; empty: none is loaded (tests of the audio stack).
    QString rootUrl = QStringLiteral("qrc:/de/olvani/OlvaniFM/OlvaniFMApp.qml");
};

// Runs the start-up steps in order; the future completes once the root view runs
// (or failed to load, which is logged). The QGuiApplication must exist.
QFuture<void> startApp(const StartupOptions& options = {});

// The engine that holds the root view; null before start-up created it.
QQmlApplicationEngine* rootEngine();
// Shows the root view's window and brings it forward (MPRIS Raise, a second start).
void raiseRootWindow();

}  // namespace olvani
