// The desktop host: creates the application object, hands the native plug-ins
// to start-up and runs the event loop.
#include "native_prefs.h"
#include "startup.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QGuiApplication>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("olvani-fm"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Olvani FM"));
    QGuiApplication::setDesktopFileName(QStringLiteral("olvani-fm"));

    olvani::StartupOptions options;
    options.plugins << olvani::PluginRegistrant{
        QStringLiteral("permissions channel"), [] { olvani::native::installPermissionsChannel(); }};
    olvani::startApp(options);
    return app.exec();
}
