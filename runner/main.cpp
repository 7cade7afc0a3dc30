// The desktop host: creates the application object, hands the native plug-ins
// to start-up and runs the event loop.
#include "startup.h"

#include <QGuiApplication>
#include <QIcon>
#include <QtQml/qqmlextensionplugin.h>

#if __has_include("native_prefs.h")
#include "native_prefs.h"
#define OLVANI_HAS_NATIVE_CHANNEL 1
#endif

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("olvani-fm"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Olvani FM"));
    QGuiApplication::setDesktopFileName(QStringLiteral("olvani-fm"));

    olvani::StartupOptions options;
#ifdef OLVANI_HAS_NATIVE_CHANNEL
    options.plugins << olvani::PluginRegistrant{
        QStringLiteral("permissions channel"), [] { olvani::native::installPermissionsChannel(); }};
#endif
    olvani::startApp(options);
    return app.exec();
}
