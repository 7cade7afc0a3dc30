// The bells on the shows: which shows of the week have a reminder (once or every week), the
// week's slots for the "Sendeplan" list, and the reminders set, for the settings page. The
// station of a new reminder is the one selected when it is set.
#pragma once

#include "data/live_radio_service.h"
#include "session/listener_alerts.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

namespace olvani {

class ShowRemindersState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The week's slots, Monday first: {key, day, show, time, line, onAir}.
    Q_PROPERTY(QVariantList week READ week NOTIFY changed)
    // The key of every show with a reminder → its Mode (Once, Weekly).
    Q_PROPERTY(QVariantMap modes READ modes NOTIFY changed)
    // The reminders set, in the order they were set: {key, show, line, mode}.
    Q_PROPERTY(QVariantList reminders READ reminders NOTIFY changed)
    // The station a new reminder is for; empty without a selection.
    Q_PROPERTY(QString stationName READ stationName NOTIFY changed)
public:
    enum Mode { None, Once, Weekly };
    Q_ENUM(Mode)

    explicit ShowRemindersState(QObject* parent = nullptr);

    QVariantList week() const;
    QVariantMap modes() const;
    QVariantList reminders() const;
    QString stationName() const;

    // Sets the reminder of the show with `key` (Mode::None removes it).
    Q_INVOKABLE void setMode(const QString& key, int mode);
    Q_INVOKABLE void remove(const QString& key);

signals:
    void changed();

private:
    LiveRadioService* _service() const;

    QPointer<ListenerAlerts> _alerts;
};

}  // namespace olvani
