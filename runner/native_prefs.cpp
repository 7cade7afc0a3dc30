/*
 * Keeps text pairs in memory, backed by a JSON file, and answers channel calls from them. A call
 * passes through handle, which checks its arguments, to value or setValue; both run load first,
 * which brings over the old folder's file, clears leftovers and fills _values once per store.
 * Reads are then served from _values, while a write replaces the whole file before _values
 * changes. installPermissionsChannel ties one store to the channel and passes other methods on
 * when it was given a function for them.
 */
#include "native_prefs.h"

#include "data/method_channel.h"
#include "data/safe_file.h"
#include "legacy_prefs.h"
#include "olvani/build_config.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <memory>

namespace olvani::native {

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcNative, "olvani.native")

PrefsStore::PrefsStore(const QString& configDir) : _dir(configDir) {
    // Only the default location gets a _legacyDir. With a folder given by the caller it stays
    // empty, and load moves nothing.
    if (_dir.isEmpty()) {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        _dir = config + u'/' + QString::fromUtf8(build::appId);
        _legacyDir = config + QStringLiteral("/olvani-fm");
    }
    _path = _dir + QStringLiteral("/prefs.json");
}

void PrefsStore::removeLeftovers() {
    for (const QString& removed : removeLeftoverTemporaries(_path))
        qCInfo(lcNative).noquote() << "prefs: removed the leftover" << removed;
}

void PrefsStore::load() {
    if (_loaded) return;
    // Set before the work, so a load that ends early is not tried again: the store goes on with
    // empty _values, and later changes to the file from outside are not seen.
    _loaded = true;
    // Must come before the read below, so that a file just moved is the one that gets read. The
    // result is not needed: whatever the outcome, load goes on with what is at _path.
    if (!_legacyDir.isEmpty()) moveLegacyPrefs(_legacyDir, _dir);
    // Temporary files of a writer that was killed part-way.
    removeLeftovers();
    const SmallFile file = readSmallFile(_path, maxFileBytes);
    switch (file.status) {
        case SmallFile::Status::missing:
            return;
        case SmallFile::Status::notRegular:
        case SmallFile::Status::unreadable:
            // Not ours to move: the next write replaces the entry with a regular file.
            qCWarning(lcNative).noquote()
                << "prefs: cannot read" << _path << u'(' + file.error + u')'
                << "- starting without the stored preferences";
            return;
        case SmallFile::Status::tooLarge:
            moveAsideCorrupt(file.error);
            return;
        case SmallFile::Status::ok:
            break;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.data, &parseError);
    // Valid JSON need not be an object: [1] parses without an error, so the second test catches it
    // and supplies its own reason.
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        moveAsideCorrupt(parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                     : u"not a JSON object"_s);
        return;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are not text are skipped. As setValue rebuilds the file from _values, they
        // are gone from it after the next write.
        if (it->isString()) _values.insert(it.key(), it->toString());
    }
}

// Keeps the damaged file for inspection rather than overwrite it later.
void PrefsStore::moveAsideCorrupt(const QString& why) {
    const QString aside = moveAside(_path);
    qCWarning(lcNative).noquote()
        << "prefs: corrupt file" << _path << u'(' + why + u')'
        << (aside.isEmpty() ? u"could not be moved"_s : u"moved to "_s + aside);
}

std::optional<QString> PrefsStore::value(const QString& key) {
    load();
    const auto it = _values.constFind(key);
    // A key stored with an empty text is still found; only an absent key gives none.
    if (it == _values.constEnd()) return std::nullopt;
    return *it;
}

bool PrefsStore::setValue(const QString& key, const QString& value, QString* error) {
    // Without the load, a write before the first read would replace the stored pairs with this one
    // alone.
    load();
    QJsonObject object;
    // The new content is built beside _values, which stays untouched until the file is in place.
    // The new pair goes in last and so overrides an old value of the same key.
    for (auto it = _values.cbegin(); it != _values.cend(); ++it) object.insert(it.key(), *it);
    object.insert(key, value);

    auto fail = [&](const QString& message) {
        qCWarning(lcNative).noquote() << "prefs: cannot write" << _path << message;
        if (error) *error = message;
        return false;
    };
    if (!QDir().mkpath(_dir)) return fail(QStringLiteral("cannot create ") + _dir);
    QString message;
    if (!olvani::replaceFile(_path, QJsonDocument(object).toJson(QJsonDocument::Indented),
                             &message))
        return fail(message);
    _values.insert(key, value);
    return true;
}

QFuture<QVariant> PrefsStore::handle(const QString& method, const QVariant& argument) {
    const QVariantMap args = argument.toMap();
    const QVariant key = args.value(QStringLiteral("key"));
    if (method == u"prefGet" || method == u"prefSet") {
        // Tests the type without converting: a missing key, which arrives as an invalid QVariant,
        // is refused just like a number.
        if (key.typeId() != QMetaType::QString)
            return MethodChannel::error(QStringLiteral("badArgument"),
                                        method + QStringLiteral(": \"key\" must be a text"));
    }
    if (method == u"prefGet") {
        const auto stored = value(key.toString());
        // An absent key is answered with an invalid QVariant, which the caller can tell from a
        // stored empty text.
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
    // The handler holds the store by shared pointer, so it outlives this function, and all calls
    // share the same _values and load only once.
    auto store = std::make_shared<PrefsStore>(configDir);
    MethodChannel::setNativeHandler(
        MethodChannel::permissions,
        [store, otherMethods](const QString& method, const QVariant& argument) {
            // The two preference methods stay with the store even when otherMethods is given.
            // Without it, unknown names reach handle, which answers notImplemented.
            if (otherMethods && method != u"prefGet" && method != u"prefSet")
                return otherMethods(method, argument);
            return store->handle(method, argument);
        });
}

}  // namespace olvani::native
