/*
 * Hands QML the radio session and the listener's alerts as singletons. Each create() looks up the
 * existing instance and constructs nothing; without one it logs a critical line and returns null.
 */
#include "ui/qml_foreign.h"

#include "ui/ui_log.h"

#include <QJSEngine>

namespace olvani {

RadioSession* RadioSessionForeign::create(QQmlEngine*, QJSEngine*) {
    RadioSession* session = RadioSession::instance();
    if (!session) {
        qCCritical(lcUi) << "the views need the radio session, and start-up created none";
        return nullptr;
    }
    // CppOwnership keeps the QML engine from deleting an object it did not create.
    QJSEngine::setObjectOwnership(session, QJSEngine::CppOwnership);
    return session;
}

ListenerAlerts* ListenerAlertsForeign::create(QQmlEngine*, QJSEngine*) {
    ListenerAlerts* alerts = ListenerAlerts::instance();
    if (!alerts) {
        qCCritical(lcUi) << "the settings need the listener's alerts, and start-up created none";
        return nullptr;
    }
    QJSEngine::setObjectOwnership(alerts, QJSEngine::CppOwnership);
    return alerts;
}

}  // namespace olvani
