/*
 * Serves prefGet and prefSet from a hash in memory that is backed by one JSON file. A call goes
 * from the channel handler to handle(), which checks the argument types, and on to value() or
 * setValue(); both run load() first, which does its work once per store. A set writes all pairs to
 * a temporary file, renames it over the old one and only then changes the hash, so memory does not
 * run ahead of the file. Calls on one store must not overlap, since the hash and the load flag are
 * plain members.
 */
#include "native_prefs.h"

#include "data/method_channel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace olvani::native {

// Inside the namespace this is a separate function from the global lcNative, but the category name
// is the same, so one logging rule covers both.
Q_LOGGING_CATEGORY(lcNative, "olvani.native")

namespace {

// Reads errno, so it must run straight after the failed call, before another call can change it.
QString systemError(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(strerror(errno));
}

// The temporary file of a write names the writer's process: "prefs.json.tmp-<pid>-XXXXXX".
const QRegularExpression& temporaryName() {
    // The glob in removeLeftovers() is wider than this; only a full match, with the process number
    // in group 1, may lead to a deletion.
    static const QRegularExpression name(
        QStringLiteral("^prefs\\.json\\.tmp-(\\d+)-[A-Za-z0-9]{6}$"));
    return name;
}

// Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists under
// another user. Numbers of zero or less would address process groups, and toLongLong() gives 0 for
// digits that overflow. The own number counts as not running: load() comes before this store's
// first write, so such a file is taken for one from an earlier process with the same number.
bool processRuns(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == getpid()) return false;
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Replaces `path` with `data` through a temporary file in the same folder. Every write, the
// sync to disk and the close are checked before the rename, so a full disk or any other
// failure leaves the old file exactly as it was (and no temporary file behind).
bool replaceFile(const QString& path, const QByteArray& data, QString* error) {
    // mkostemp() fills in the X's in place, so it needs this writable buffer, which afterwards
    // holds the real name for rename() and unlink(). The same folder also keeps the rename within
    // one file system.
    QByteArray temp = QFile::encodeName(path) + ".tmp-" + QByteArray::number(getpid()) + "-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = systemError("cannot create a temporary file");
        return false;
    }
    // The message is built first because close() and unlink() may overwrite errno.
    const auto failWith = [&](const char* what, bool stillOpen) {
        *error = systemError(what);
        if (stillOpen) close(fd);
        unlink(temp.constData());
        return false;
    };
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = write(fd, next, size_t(left));
        // An interrupted write stored nothing and is repeated; a short one moves `next` on and the
        // loop writes the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return failWith("write failed", true);
        next += written;
        left -= written;
    }
    if (fsync(fd) != 0) return failWith("sync failed", true);
    // After a failed close() the descriptor must not be closed again, hence `false`.
    if (close(fd) != 0) return failWith("close failed", false);
    if (rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        return failWith("cannot replace the file", false);
    // Make the rename itself durable; the new file is in place either way.
    const int dir = open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only a warning: the new file is already in place, and a failure here would make setValue()
    // keep the old value in memory.
    if (dir < 0 || fsync(dir) != 0)
        qCWarning(lcNative).noquote()
            << "prefs: cannot sync the folder of" << path << strerror(errno);
    if (dir >= 0) close(dir);
    return true;
}

}  // namespace

PrefsStore::PrefsStore(const QString& configDir) : _dir(configDir) {
    if (_dir.isEmpty())
        _dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/olvani-fm");
    _path = _dir + QStringLiteral("/prefs.json");
}

void PrefsStore::removeLeftovers() {
    const QDir dir(_dir);
    const QStringList names = dir.entryList({QStringLiteral("prefs.json.tmp-*")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = temporaryName().match(name);
        // Skips a file whose writer is still alive, as it may be about to rename it.
        if (!match.hasMatch() || processRuns(match.captured(1).toLongLong())) continue;
        if (QFile::remove(dir.filePath(name)))
            qCInfo(lcNative).noquote() << "prefs: removed the leftover" << dir.filePath(name);
    }
}

void PrefsStore::load() {
    if (_loaded) return;
    // Set before the early returns below, so a missing, unreadable or corrupt file is tried once
    // and then reads as empty.
    _loaded = true;
    // Temporary files of a writer that was killed part-way.
    removeLeftovers();
    QFile file(_path);
    if (!file.exists()) return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcNative).noquote() << "prefs: cannot read" << _path << file.errorString();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    // Valid JSON that is not an object, such as a list, counts as corrupt too, and so does an
    // empty file.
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
        // Values of other types are not taken over, so the next write, built from _values, leaves
        // them out.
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
    // The new pair goes into a copy first; on failure _values still matches the old file.
    for (auto it = _values.cbegin(); it != _values.cend(); ++it) object.insert(it.key(), *it);
    object.insert(key, value);

    auto fail = [&](const QString& message) {
        qCWarning(lcNative).noquote() << "prefs: cannot write" << _path << message;
        if (error) *error = message;
        return false;
    };
    if (!QDir().mkpath(_dir)) return fail(QStringLiteral("cannot create ") + _dir);
    QString message;
    if (!replaceFile(_path, QJsonDocument(object).toJson(QJsonDocument::Indented), &message))
        return fail(message);
    _values.insert(key, value);
    return true;
}

QFuture<QVariant> PrefsStore::handle(const QString& method, const QVariant& argument) {
    const QVariantMap args = argument.toMap();
    // An argument that is not a map gives an empty map, and a missing key an invalid QVariant, so
    // both end in "badArgument" below.
    const QVariant key = args.value(QStringLiteral("key"));
    if (method == u"prefGet" || method == u"prefSet") {
        if (key.typeId() != QMetaType::QString)
            return MethodChannel::error(QStringLiteral("badArgument"),
                                        method + QStringLiteral(": \"key\" must be a text"));
    }
    if (method == u"prefGet") {
        const auto stored = value(key.toString());
        // An invalid QVariant stands for "nothing stored", which keeps it apart from a stored
        // empty text.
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
    // The handler shares ownership, so the store lives as long as the handler does. The file is
    // not touched until the first prefGet or prefSet with valid arguments.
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
