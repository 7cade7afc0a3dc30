// The runner's side of the permissions channel: "prefGet" and "prefSet" keep
// text pairs in a JSON file in the user's config directory, in the folder named
// by the app's id ($XDG_CONFIG_HOME/de.olvani.OlvaniFM/prefs.json), written
// atomically: a write that fails (a full disk, say) fails the call and leaves
// the old file as it was.
#pragma once

#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace olvani::native {

Q_DECLARE_LOGGING_CATEGORY(lcNative)

class PrefsStore {
public:
    // The real file holds a few dozen bytes; anything near this size is not ours.
    static constexpr qint64 maxFileBytes = 64 * 1024;

    // `configDir` empty: the XDG config directory + "/de.olvani.OlvaniFM", where the
    // first read moves the file of the old folder ("/olvani-fm") to (legacy_prefs.h).
    explicit PrefsStore(const QString& configDir = {});

    const QString& filePath() const { return _path; }
    // The stored text, or none. A missing file reads as empty; a corrupt one (also one
    // larger than 64 KiB) is moved aside (prefs.json.corrupt-<time>) and reads as empty;
    // anything but a regular file (a FIFO, a device) is not read and reads as empty. The
    // first read also removes temporary files that a killed writer left behind.
    std::optional<QString> value(const QString& key);
    // Stores the pair and rewrites the file atomically; false with `error` set
    // when the file could not be written (the pair is then not stored).
    bool setValue(const QString& key, const QString& value, QString* error = nullptr);

    // Answers one channel call.
    QFuture<QVariant> handle(const QString& method, const QVariant& argument);

private:
    void load();
    void removeLeftovers();
    void moveAsideCorrupt(const QString& why);

    QString _dir;
    QString _legacyDir;  // empty: nothing to move
    QString _path;
    QHash<QString, QString> _values;
    bool _loaded = false;
};

// Registers the store as the native handler of "de.olvani.olvani_fm/permissions".
// Calls of other methods (e.g. "openNotificationSettings") go to `otherMethods`;
// without it they fail with "notImplemented".
void installPermissionsChannel(
    const QString& configDir = {},
    std::function<QFuture<QVariant>(const QString&, const QVariant&)> otherMethods = {});

}  // namespace olvani::native
