// Calm track notifications: while the listener has them switched on and the window is not
// the active one, each new track of the playing station is shown in one desktop
// notification that is replaced in place (never a stack of them). Placeholders, the same
// track again and anything within 30 s of the last one are not shown at once: a track that
// comes sooner is shown when the 30 s are over, if it still plays then.
#pragma once

#include "core/live_data.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace olvani {

class DesktopNotifications;

inline constexpr std::chrono::seconds trackNotificationSpacing{30};

class TrackNotifier : public QObject {
    Q_OBJECT
public:
    // `spacing`: the least time between two notifications (tests shorten it).
    explicit TrackNotifier(DesktopNotifications* notifications,
                           std::chrono::milliseconds spacing = trackNotificationSpacing,
                           QObject* parent = nullptr);

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    void setWindowActive(bool active);
    // What plays now: the station's name and its current track; `playing` false while
    // nothing plays (nothing is shown then).
    void setTrack(const QString& stationName, const OptText& artist, const OptText& title,
                  bool playing);

    // The id of the one notification (0 before the first).
    uint notificationId() const { return _id; }

signals:
    // The notification's actions: "Merken" and "Pause".
    void keepRequested();
    void pauseRequested();

private:
    void _consider();

    DesktopNotifications* _notifications;
    std::chrono::milliseconds _spacing;
    bool _enabled = false;
    bool _windowActive = true;
    bool _playing = false;
    QString _station;
    OptText _artist;
    OptText _title;
    QString _shownKey;
    QElapsedTimer _sinceShown;
    uint _id = 0;
    QTimer _later;
};

}  // namespace olvani
