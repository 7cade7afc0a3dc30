// The desktop host: creates the application object and hands over to start-up.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(OlvaniFMPlugin)

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral(":/"));
    engine.load(QUrl(QStringLiteral("qrc:/OlvaniFM/OlvaniFMApp.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
