// Types of the other layers that the views use, registered with the QML module.
#pragma once

#include "data/live_radio_service.h"
#include "session/listener_alerts.h"
#include "session/radio_session.h"

#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace olvani {

struct LiveRadioServiceForeign {
    Q_GADGET
    QML_FOREIGN(olvani::LiveRadioService)
    QML_NAMED_ELEMENT(LiveRadioService)
    QML_UNCREATABLE("The radio session owns the service")
};

struct SleepTimerForeign {
    Q_GADGET
    QML_FOREIGN(olvani::SleepTimer)
    QML_NAMED_ELEMENT(SleepTimer)
    QML_UNCREATABLE("The radio session holds the sleep timer")
};

// The one radio session, as start-up (or a test) created it.
struct RadioSessionForeign {
    Q_GADGET
    QML_FOREIGN(olvani::RadioSession)
    QML_NAMED_ELEMENT(RadioSession)
    QML_SINGLETON
public:
    static RadioSession* create(QQmlEngine*, QJSEngine*);
};

// The reminders and track notifications around the session, as start-up created them.
struct ListenerAlertsForeign {
    Q_GADGET
    QML_FOREIGN(olvani::ListenerAlerts)
    QML_NAMED_ELEMENT(ListenerAlerts)
    QML_SINGLETON
public:
    static ListenerAlerts* create(QQmlEngine*, QJSEngine*);
};

}  // namespace olvani
