/*
 * Keeps preferences in a process-wide map in front of the native store. get() asks the channel
 * only for keys not in the map, and set() fills the map before it calls the channel, so a new
 * value can be read at once. A failed or cancelled call switches the channel off through
 * channelFailed() and still ends in a normal result, so callers see no error.
 */
#include "data/local_prefs.h"

#include "data/method_channel.h"

#include <QVariantMap>

namespace olvani {

QHash<QString, QString> LocalPrefs::_memory;
bool LocalPrefs::_channelAvailable = true;

namespace {
const MethodChannel& channel() {
    static const MethodChannel permissions(MethodChannel::permissions);
    return permissions;
}
}  // namespace

OptText LocalPrefs::channelFailed() {
    _channelAvailable = false;
    return std::nullopt;
}

QFuture<OptText> LocalPrefs::get(const QString& key) {
    const auto it = _memory.constFind(key);
    if (it != _memory.constEnd()) return QtFuture::makeReadyFuture<OptText>(OptText(*it));
    if (!_channelAvailable) return QtFuture::makeReadyFuture<OptText>(OptText());
    return channel()
        .invokeMethod(QStringLiteral("prefGet"), QVariantMap{{QStringLiteral("key"), key}})
        .then([key](const QVariant& result) -> OptText {
            // An absent or non-text value is not put in the map, so the next get() asks the
            // channel again.
            if (result.isNull() || !result.canConvert<QString>()) return std::nullopt;
            const QString value = result.toString();
            _memory.insert(key, value);
            return value;
        })
        .onFailed([]() -> OptText { return channelFailed(); })
        .onCanceled([]() -> OptText { return channelFailed(); });
}

QFuture<void> LocalPrefs::set(const QString& key, const QString& value) {
    _memory.insert(key, value);
    if (!_channelAvailable) return QtFuture::makeReadyFuture();
    return channel()
        .invokeMethod(QStringLiteral("prefSet"),
                      QVariantMap{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}})
        .then([](const QVariant&) {})
        .onFailed([] { channelFailed(); })
        .onCanceled([] { channelFailed(); });
}

void LocalPrefs::resetForTesting() {
    _memory.clear();
    _channelAvailable = true;
}

}  // namespace olvani
