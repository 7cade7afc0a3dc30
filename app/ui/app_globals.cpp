/*
 * Creates the shared object on first use, hands that same object to C++ and QML, and signals a
 * changed value after storing it.
 */
#include "ui/app_globals.h"

#include <QCoreApplication>
#include <QJSEngine>

namespace olvani {

// The first call needs an existing QCoreApplication, which becomes the parent and deletes the
// object at its own end.
AppGlobals* AppGlobals::instance() {
    static AppGlobals* globals = new AppGlobals(QCoreApplication::instance());
    return globals;
}

AppGlobals* AppGlobals::create(QQmlEngine*, QJSEngine*) {
    // The application owns the object, so the QML engine must not delete it.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

void AppGlobals::setAudioServiceReady(bool ready) {
    if (ready == _audioServiceReady) return;
    _audioServiceReady = ready;
    emit audioServiceReadyChanged();
}

void AppGlobals::setShowAudioStatus(bool show) {
    if (show == _showAudioStatus) return;
    _showAudioStatus = show;
    emit showAudioStatusChanged();
}

void AppGlobals::setAudioStatus(const QString& text, quint32 argb) {
    if (text == _audioStatusText && argb == _audioStatusColor) return;
    _audioStatusText = text;
    _audioStatusColor = argb;
    emit audioStatusChanged();
}

}  // namespace olvani
