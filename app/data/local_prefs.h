// Small key/value preferences stored through the native side of the permissions
// channel. After the first failed channel call they live in memory only, for
// the rest of the process.
#pragma once

#include "core/live_data.h"

#include <QFuture>
#include <QHash>
#include <QString>

namespace olvani {

class LocalPrefs {
public:
    static QFuture<OptText> get(const QString& key);
    static QFuture<void> set(const QString& key, const QString& value);

    // Forgets the process-wide state; for tests that need a fresh process.
    static void resetForTesting();

private:
    static OptText channelFailed();

    static QHash<QString, QString> _memory;
    static bool _channelAvailable;
};

}  // namespace olvani
