// Start-up: prepares the audio stack in a fixed order, creates the one audio
// handler of the process and runs the root view.
#pragma once

#include <QDBusConnection>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>

class QQmlApplicationEngine;

namespace olvani {

class FmBaseHandler;

// The process-wide globals (the audio handler and the audio-status notice)
// live in AppGlobals (ui/app_globals.h); start-up writes them on the UI thread.

// How the system's status bar is drawn over the window (recorded; the desktop has no such bar).
struct SystemOverlayStyle {
    quint32 statusBarColor = 0x00000000;  // transparent
    bool lightStatusBarIcons = true;
};
extern SystemOverlayStyle _systemOverlayStyle;

struct PluginRegistrant {
    QString name;
    std::function<void()> registerPlugin;
};

struct StartupOptions {
    // Native plug-ins of the host (for example the permissions channel's native side).
    QList<PluginRegistrant> plugins;
    // The bus the media controls are published on.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A GStreamer sink description for the player; empty: the desktop's default output.
    QString audioSink;
    // The root view to load; empty: none is loaded (tests of the audio stack).
    QString rootUrl = QStringLiteral("qrc:/OlvaniFM/OlvaniFMApp.qml");
};

// Runs the start-up steps in order; the future completes once the root view runs
// (or failed to load, which is logged). The QGuiApplication must exist.
QFuture<void> startApp(const StartupOptions& options = {});

// The engine that holds the root view; null before start-up created it.
QQmlApplicationEngine* rootEngine();

}  // namespace olvani
