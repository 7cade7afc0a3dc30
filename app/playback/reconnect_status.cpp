/*
 * Turns a ReconnectStatus and the caller's clock into the one German line shown during an outage.
 */
#include "playback/reconnect_status.h"

#include <algorithm>

namespace olvani {

QString reconnectText(const ReconnectStatus& status, const QDateTime& now) {
    if (!status.active) return {};
    const QString lead = status.heardStation ? QStringLiteral("Verbindung verloren")
                                             : QStringLiteral("Keine Verbindung zum Sender");
    if (!status.waiting || !status.nextAttemptAt.isValid())
        return lead + QStringLiteral(" – verbinde neu …");
    const qint64 ms = now.msecsTo(status.nextAttemptAt);
    // Rounds up: 7001 ms left shows 8, 7000 shows 7, and an attempt already due shows 1.
    const qint64 seconds = std::max<qint64>(1, (ms + 999) / 1000);
    return lead + QStringLiteral(" – neuer Versuch in %1 s").arg(seconds);
}

}  // namespace olvani
