// Where a reconnect stands, as the screens say it: the handler publishes it, and
// reconnectText() turns it into the line the mini player and the sheet show.
#pragma once

#include "playback/stream_failure.h"

#include <QDateTime>
#include <QString>

namespace olvani {

struct ReconnectStatus {
    bool active = false;   // the stream was lost (or never came) while the listener wants it
    bool waiting = false;  // an attempt is scheduled (nextAttemptAt); otherwise one runs
    int attempt = 0;       // the attempt scheduled or running, 1 ...
    QDateTime nextAttemptAt;
    StreamFault cause = StreamFault::none;
    bool heardStation = false;  // the station played since it was chosen

    bool operator==(const ReconnectStatus&) const = default;
};

// "Verbindung verloren – neuer Versuch in 8 s" while waiting (whole seconds, rounded up,
// at least 1), "Verbindung verloren – verbinde neu …" while an attempt runs; "Keine
// Verbindung zum Sender" in place of "Verbindung verloren" when the station has not
// played since it was chosen. Empty when no reconnect is under way.
QString reconnectText(const ReconnectStatus& status, const QDateTime& now);

}  // namespace olvani
