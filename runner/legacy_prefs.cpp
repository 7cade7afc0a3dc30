/*
 * Carries an old prefs.json over to a new folder, trying the cheapest step first. With no old file
 * it stops at once; with a file already at the target it only compares the two and leaves the
 * target alone. Otherwise it renames, and copies only when the rename reports another filesystem.
 */
#include "legacy_prefs.h"

#include "data/safe_file.h"
#include "native_prefs.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace olvani::native {

namespace {

// stat follows symbolic links, so a link to a regular file counts too. A failed stat gives false,
// the same as no file.
bool isRegularFile(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// lstat does not follow links: even a dangling link at the target counts as present, and the
// rename below then does not replace it.
bool exists(const QString& path) {
    struct stat info {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// The old file is gone: its folder goes too when nothing else is left in it.
void removeOld(const QString& from, const QString& fromDir) {
    unlink(QFile::encodeName(from).constData());
    QDir().rmdir(fromDir);
}

}  // namespace

LegacyPrefs moveLegacyPrefs(const QString& fromDir, const QString& toDir) {
    const QString from = fromDir + QStringLiteral("/prefs.json");
    const QString to = toDir + QStringLiteral("/prefs.json");
    if (!isRegularFile(from)) return LegacyPrefs::none;
    if (exists(to)) {
        const SmallFile old = readSmallFile(from, PrefsStore::maxFileBytes);
        const SmallFile current = readSmallFile(to, PrefsStore::maxFileBytes);
        // Both reads must have succeeded before equal bytes count, as two failed reads could
        // compare equal too and cost the old file.
        if (old.status == SmallFile::Status::ok && current.status == SmallFile::Status::ok &&
            old.data == current.data) {
            removeOld(from, fromDir);
            qCInfo(lcNative).noquote() << "prefs: finished moving" << from << "to" << to;
            return LegacyPrefs::finished;
        }
        qCInfo(lcNative).noquote() << "prefs: an older file stays unread in" << from << "- the"
                                   << "app reads" << to;
        return LegacyPrefs::kept;
    }
    if (!QDir().mkpath(toDir)) {
        qCWarning(lcNative).noquote() << "prefs: cannot create" << toDir << "to move" << from;
        return LegacyPrefs::failed;
    }
    if (rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        QDir().rmdir(fromDir);
        qCInfo(lcNative).noquote() << "prefs: moved" << from << "to" << to;
        return LegacyPrefs::moved;
    }
    // EXDEV is the one rename error a copy can get round; after any other the old file stays where
    // it is.
    if (errno != EXDEV) {
        qCWarning(lcNative).noquote()
            << "prefs: cannot move" << from << "to" << to << "-" << strerror(errno);
        return LegacyPrefs::failed;
    }
    // Another filesystem: a durable copy first, then the old file goes.
    const SmallFile old = readSmallFile(from, PrefsStore::maxFileBytes);
    // Starts with the read's message, so the last warning has a reason whether the read or
    // replaceFile failed.
    QString error = old.error;
    if (old.status == SmallFile::Status::ok && replaceFile(to, old.data, &error)) {
        removeOld(from, fromDir);
        qCInfo(lcNative).noquote() << "prefs: copied" << from << "to" << to;
        return LegacyPrefs::copied;
    }
    qCWarning(lcNative).noquote() << "prefs: cannot copy" << from << "to" << to << "-" << error;
    return LegacyPrefs::failed;
}

}  // namespace olvani::native
