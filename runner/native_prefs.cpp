#include "native_prefs.h"

#include "data/method_channel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace olvani::native {

Q_LOGGING_CATEGORY(lcNative, "olvani.native")

PrefsStore::PrefsStore(const QString& configDir) : _dir(configDir) {
    if (_dir.isEmpty())
        _dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/olvani-fm");
    _path = _dir + QStringLiteral("/prefs.json");
}

void PrefsStore::load() {
    if (_loaded) return;
    _loaded = true;
    QFile file(_path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNative).noquote() << "prefs: cannot read" << _path << file.errorString();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        // Keep the damaged file for inspection rather than overwrite it later.
        const QString aside =
            _path + QStringLiteral(".corrupt-") +
            QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        const bool moved = QFile::rename(_path, aside);
        qCWarning(lcNative).noquote()
            << "prefs: corrupt file" << _path
            << (moved ? QStringLiteral("moved to ") + aside : QStringLiteral("could not be moved"));
        return;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isString()) _values.insert(it.key(), it->toString());
    }
}

std::optional<QString> PrefsStore::value(const QString& key) {
    load();
    const auto it = _values.constFind(key);
    if (it == _values.constEnd()) return std::nullopt;
    return *it;
}

bool PrefsStore::setValue(const QString& key, const QString& value, QString* error) {
    load();
    QJsonObject object;
    for (auto it = _values.cbegin(); it != _values.cend(); ++it) object.insert(it.key(), *it);
    object.insert(key, value);

    auto fail = [&](const QString& message) {
        qCWarning(lcNative).noquote() << "prefs: cannot write" << _path << message;
        if (error) *error = message;
        return false;
    };
    if (!QDir().mkpath(_dir)) return fail(QStringLiteral("cannot create ") + _dir);
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
    file.write(QJsonDocument(object).toJson(QJsonDocument::Indented));
    if (!file.commit()) return fail(file.errorString());
    _values.insert(key, value);
    return true;
}

QFuture<QVariant> PrefsStore::handle(const QString& method, const QVariant& argument) {
    const QVariantMap args = argument.toMap();
    const QVariant key = args.value(QStringLiteral("key"));
    if (method == u"prefGet" || method == u"prefSet") {
        if (key.typeId() != QMetaType::QString)
            return MethodChannel::error(QStringLiteral("badArgument"),
                                        method + QStringLiteral(": \"key\" must be a text"));
    }
    if (method == u"prefGet") {
        const auto stored = value(key.toString());
        return MethodChannel::reply(stored ? QVariant(*stored) : QVariant());
    }
    if (method == u"prefSet") {
        const QVariant v = args.value(QStringLiteral("value"));
        if (v.typeId() != QMetaType::QString)
            return MethodChannel::error(QStringLiteral("badArgument"),
                                        QStringLiteral("prefSet: \"value\" must be a text"));
        QString error;
        if (!setValue(key.toString(), v.toString(), &error))
            return MethodChannel::error(QStringLiteral("writeFailed"), error);
        return MethodChannel::reply();
    }
    return MethodChannel::error(MethodCallError::notImplemented,
                                QStringLiteral("method not implemented: ") + method);
}

void installPermissionsChannel(
    const QString& configDir,
    std::function<QFuture<QVariant>(const QString&, const QVariant&)> otherMethods) {
    auto store = std::make_shared<PrefsStore>(configDir);
    MethodChannel::setNativeHandler(
        MethodChannel::permissions,
        [store, otherMethods](const QString& method, const QVariant& argument) {
            if (otherMethods && method != u"prefGet" && method != u"prefSet")
                return otherMethods(method, argument);
            return store->handle(method, argument);
        });
}

}  // namespace olvani::native
