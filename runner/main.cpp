// The desktop host: creates the application object, makes sure it is the only
// player of the session, hands the native plug-ins to start-up, reports the
// notification permission and runs the event loop.
#include "data/method_channel.h"
#include "native_notifications.h"
#include "native_prefs.h"
#include "olvani/build_config.h"
#include "single_instance.h"
#include "startup/startup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>
#include <QIcon>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>

#include <algorithm>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

namespace {

// The desktop entry, the icon, the window class and MPRIS's DesktopEntry share it.
const QString kAppId = QString::fromUtf8(olvani::build::appId);

}  // namespace

int main(int argc, char* argv[]) {
    // Every new station starts a new pipeline with new streaming threads; with glibc's
    // default of up to eight heaps per core they spread over new heaps, each keeping its
    // freed memory, and the resident size creeps up with every station change. Two heaps
    // (the window's thread and the audio's threads) are plenty for a radio.
    mallopt(M_ARENA_MAX, 2);
    // The cards' art, the glow and the sheet's disc are images of a few hundred KB, painted
    // again whenever their look changes. Once one such block is freed glibc serves blocks of
    // that size from the heap (its mmap threshold follows the largest freed block), where the
    // holes they leave between live blocks stay resident. A fixed threshold keeps them in
    // mappings of their own, returned whole when freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Qt's raster engine splits every large fill of a frame across the global thread pool,
    // which has a thread per core, and waits for all of them. Under the software renderer
    // the glow behind the home screen repaints the window several times a second, so an idle
    // window woke 8 of 15 threads per fill and its cost grew with the machine. Two threads
    // give the same frames on any machine.
    QThreadPool::globalInstance()->setMaxThreadCount(std::min(QThread::idealThreadCount(), 2));
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(kAppId);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Olvani FM"));
    QGuiApplication::setDesktopFileName(kAppId);
    // The icon theme's icon once the app is installed; the built-in one (read only
    // then: a decoded icon stays in memory) for a run from the build tree.
    QGuiApplication::setWindowIcon(QIcon::hasThemeIcon(kAppId)
                                       ? QIcon::fromTheme(kAppId)
                                       : QIcon(u":/icons/" + kAppId + u"-128.png"));

    auto* instance = new olvani::native::SingleInstance(&app);
    if (!instance->claim(QDBusConnection::sessionBus())) return 0;
    QObject::connect(instance, &olvani::native::SingleInstance::raiseRequested, &app,
                     &olvani::raiseRootWindow);

    olvani::StartupOptions options;
    options.plugins << olvani::PluginRegistrant{
        QStringLiteral("permissions channel"), [] {
            olvani::native::installPermissionsChannel(
                {}, [](const QString& method, const QVariant&) {
                    if (method == u"openNotificationSettings")
                        return olvani::native::openNotificationSettings();
                    return olvani::MethodChannel::error(olvani::MethodCallError::notImplemented,
                                                        u"unknown method " + method);
                });
        }};
    olvani::startApp(options).then(&app, [] {
        olvani::MethodChannel::invokeFromNative(olvani::MethodChannel::permissions,
                                                QStringLiteral("onNotificationPermissionResult"),
                                                olvani::native::notificationsAllowed(kAppId));
    });
    return app.exec();
}
