// A file in the app's data folder that holds what the user made (reminders, kept songs):
// read as safely as the preferences (only a regular file, only up to a cap; a damaged one is
// moved aside for inspection and reads as missing) and replaced atomically on every change,
// so a crash or a kill mid-write never loses the last good list.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace olvani {

// The folder of the app's own data files: $XDG_DATA_HOME/de.olvani.OlvaniFM (the app's id,
// like its config and state folders).
QString appDataFolder();

class UserFile {
public:
    // `what` names the contents in log lines ("reminders").
    UserFile(QString path, qint64 maxBytes, QString what);

    const QString& path() const { return _path; }
    // The file's bytes; none when there is no usable file (missing, not a regular file,
    // too large, unreadable; all but the first are logged, a too large one moved aside).
    std::optional<QByteArray> read() const;
    // The file's contents could not be read as the list they should hold: logged and moved
    // aside, so that the next write does not overwrite it.
    void setAside(const QString& why) const;
    // Replaces the file; false (logged) when it could not be written, the old file stays.
    bool write(const QByteArray& data) const;

private:
    QString _path;
    qint64 _maxBytes;
    QString _what;
};

}  // namespace olvani
