// Start-up: prepares the audio stack in a fixed order, creates the one audio
// handler of the process and runs the root view.
#pragma once

#include "data/live_radio_service.h"
#include "data/song_request_service.h"
#include "data/weather_service.h"

#include <QDBusConnection>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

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
    // The bus the media controls are published on.
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A GStreamer sink description for the player; empty: the desktop's default output.
    QString audioSink;
    // Where the services ask; the defaults are the build constants and the Parts' time-outs.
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

// Which Qt Quick backend draws the windows. Without a GPU, OpenGL runs on a software
// rasteriser that costs more than a core; Qt Quick's own software renderer needs a
// few per cent of one.
enum class RendererKind { hardware, software };

// What start-up knows about the machine's graphics when it picks the backend.
struct RendererFacts {
    // "QT_QUICK_BACKEND=..." or "QSG_RHI_BACKEND=..." when the user set one; empty otherwise.
    QString userBackend;
    // A DRI render node (/dev/dri/renderD*) exists.
    bool renderNode = true;
    // The X server offers direct rendering (DRI3, DRI2 or NVIDIA's GLX); none off X11.
    // Without it (Xvfb, VNC, most remote desktops) OpenGL runs on Mesa's software rasteriser.
    std::optional<bool> xDirectRendering;
    // GL_RENDERER of a probe context; none when no OpenGL context could be made.
    std::optional<QString> glRenderer;
};

struct RendererChoice {
    std::optional<RendererKind> kind;  // none: the user's variable decides
    QString reason;
};

// The user's variable wins; without a render node, on an X server without direct
// rendering, without OpenGL or on Mesa's llvmpipe, softpipe or swrast the software
// backend; otherwise the GPU.
RendererChoice chooseRenderer(const RendererFacts& facts);
// Gathers the facts in the order above and only as far as the choice needs them. The
// OpenGL probe comes last: it loads the driver (on llvmpipe some 0.3 s and 55 MB that
// stay), which the hardware path loads anyway.
RendererChoice detectRenderer();
bool hasRenderNode(const QString& driDirectory = QStringLiteral("/dev/dri"));
// Needs the QGuiApplication; none when its windows are not on X11.
std::optional<bool> xServerRendersDirectly();
// GL_RENDERER of a throwaway offscreen context; none when none could be made.
// Needs the QGuiApplication.
std::optional<QString> probeGlRenderer();

}  // namespace olvani
