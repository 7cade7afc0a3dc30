/*
 * Routes calls between the two sides through one process-wide table keyed by channel name, so two
 * MethodChannel objects with the same name share their handlers. Each call looks up the handler of
 * the opposite side and runs it at once in the caller's thread. What the handler throws comes back
 * inside the future, so callers deal with failures in one place.
 */
#include "data/method_channel.h"

#include <QHash>

#include <exception>

namespace olvani {
namespace {

struct Endpoints {
    MethodChannel::Handler native;
    MethodChannel::Handler program;
};

// Built on first use, so a handler can be registered while other statics are still being
// initialised.
QHash<QString, Endpoints>& registry() {
    static QHash<QString, Endpoints> channels;
    return channels;
}

// A channel nobody has registered yields empty Endpoints from value(), so it ends in the same
// missingHandler error as a removed handler.
QFuture<QVariant> dispatch(const MethodChannel::Handler& handler, const QString& channel,
                           const QString& method, const QVariant& argument) {
    if (!handler)
        return MethodChannel::error(MethodCallError::missingHandler,
                                    QStringLiteral("no handler on channel ") + channel);
    try {
        return handler(method, argument);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<QVariant>(std::current_exception());
    }
}

}  // namespace

MethodChannel::MethodChannel(QString name) : _name(std::move(name)) {}

QFuture<QVariant> MethodChannel::invokeMethod(const QString& method,
                                              const QVariant& argument) const {
    // Copy the handler: it may replace itself while it runs.
    const Handler handler = registry().value(_name).native;
    return dispatch(handler, _name, method, argument);
}

void MethodChannel::setMethodCallHandler(Handler handler) const {
    registry()[_name].program = std::move(handler);
}

void MethodChannel::setNativeHandler(const QString& channel, Handler handler) {
    registry()[channel].native = std::move(handler);
}

QFuture<QVariant> MethodChannel::invokeFromNative(const QString& channel, const QString& method,
                                                  const QVariant& argument) {
    const Handler handler = registry().value(channel).program;
    return dispatch(handler, channel, method, argument);
}

QFuture<QVariant> MethodChannel::reply(const QVariant& value) {
    return QtFuture::makeReadyFuture(value);
}

QFuture<QVariant> MethodChannel::error(const QString& code, const QString& message) {
    return QtFuture::makeExceptionalFuture<QVariant>(MethodCallError(code, message));
}

}  // namespace olvani
