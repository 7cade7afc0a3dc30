// The small files the app keeps for its user (the preferences, and anything else a user would
// miss after a crash): read only when they are regular files and only up to a cap, so a FIFO,
// a device or a huge file at the path can neither hang nor flood the app; replaced atomically,
// so a crash or a full disk mid-write leaves the old file exactly as it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace olvani {

struct SmallFile {
    enum class Status {
        ok,          // `data` holds the whole file
        missing,     // nothing at the path
        notRegular,  // a FIFO, socket, device or folder (also through a link): not read
        tooLarge,    // larger than the cap: not read beyond it
        unreadable,  // exists but cannot be opened or read
    };
    Status status = Status::missing;
    QByteArray data;
    QString error;  // what went wrong, for the log; empty for ok and missing
};

// Reads the file at `path` when it is a regular file of at most `maxBytes` bytes. Never
// blocks on a FIFO and never reads more than `maxBytes` + 1 bytes.
SmallFile readSmallFile(const QString& path, qint64 maxBytes);

// Replaces `path` with `data` through a temporary file in the same folder
// ("<name>.tmp-<pid>-XXXXXX"), checking every write, the sync and the close before the
// rename. On failure the old file is unchanged, no temporary file is left, and `error` says
// why.
bool replaceFile(const QString& path, const QByteArray& data, QString* error);

// Moves the file at `path` aside as "<path>.corrupt-<UTC time>" by renaming it (never a
// copy, whatever its size). The new path, or empty when it could not be moved.
QString moveAside(const QString& path);

// Removes the temporary files that a writer of `path` left when it was killed mid-write
// (those whose process no longer runs). The paths removed.
QStringList removeLeftoverTemporaries(const QString& path);

}  // namespace olvani
