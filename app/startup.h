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

// Process-wide globals, written only on the UI thread.
extern FmBaseHandler* _audioHandler;
extern bool _audioServiceReady;
extern bool _showAudioStatus;
extern QString _audioStatusText;
extern quint32 _audioStatusColor;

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
