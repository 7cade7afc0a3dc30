/*
 * Reading first clears leftover temporaries, then loads the file up to the size cap and turns each
 * failure into an empty optional. Of these failures, only an oversized file is moved away; the
 * others leave the path as it is. Writing creates the folder if needed and then hands over to
 * replaceFile(), and either step failing ends in the same warning.
 */
#include "data/user_file.h"

#include "data/safe_file.h"
#include "olvani/build_config.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

namespace olvani {

Q_LOGGING_CATEGORY(lcUserFile, "olvani.data")

QString appDataFolder() {
    // The generic location carries no application name, so the id is appended here.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u'/' +
           QString::fromUtf8(build::appId);
}

UserFile::UserFile(QString path, qint64 maxBytes, QString what)
    : _path(std::move(path)), _maxBytes(maxBytes), _what(std::move(what)) {}

std::optional<QByteArray> UserFile::read() const {
    for (const QString& removed : removeLeftoverTemporaries(_path))
        qCInfo(lcUserFile).noquote() << _what << "file: removed the leftover" << removed;
    SmallFile file = readSmallFile(_path, _maxBytes);
    switch (file.status) {
        case SmallFile::Status::ok:
            // The explicit move is needed because a member of a local is not moved implicitly on
            // return; without it the bytes would be taken as a copy.
            return std::move(file.data);
        case SmallFile::Status::missing:
            return std::nullopt;
        case SmallFile::Status::tooLarge:
            setAside(file.error);
            return std::nullopt;
        case SmallFile::Status::notRegular:
        case SmallFile::Status::unreadable:
            qCWarning(lcUserFile).noquote()
                << _what << "file: cannot read" << _path << u'(' + file.error + u')';
            return std::nullopt;
    }
    return std::nullopt;
}

void UserFile::setAside(const QString& why) const {
    const QString aside = moveAside(_path);
    // An empty result from moveAside() means the file is still at its old path.
    qCWarning(lcUserFile).noquote()
        << _what << "file: damaged" << _path << u'(' + why + u')'
        << (aside.isEmpty() ? QStringLiteral("could not be moved") : u"moved to " + aside);
}

bool UserFile::write(const QByteArray& data) const {
    QString error;
    const QString dir = QFileInfo(_path).absolutePath();
    // mkpath() also succeeds when the folder already exists, so this can run before every write.
    if (!QDir().mkpath(dir)) {
        error = QStringLiteral("cannot create ") + dir;
    } else if (replaceFile(_path, data, &error)) {
        return true;
    }
    qCWarning(lcUserFile).noquote() << _what << "file: cannot write" << _path << error;
    return false;
}

}  // namespace olvani
