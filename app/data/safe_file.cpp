/*
 * Reads, replaces and renames small files through POSIX calls, so that each failure can be told
 * apart and reported as text. Reading goes through one open descriptor, from the type and size
 * checks to the last byte. Replacing writes a temporary file beside the target, syncs it and
 * renames it over the old one. The temporary name carries the writer's process id, and the
 * clean-up of leftovers depends on exactly that pattern, so the two must change together.
 */
#include "data/safe_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace olvani {

namespace {

// Reads errno, so it must run before any other call that could overwrite it.
QString systemError(const char* what) {
    return QString::fromLatin1(what) + QStringLiteral(": ") +
           QString::fromLocal8Bit(strerror(errno));
}

// Signal 0 delivers nothing and only tests whether the process exists; EPERM means it exists but
// belongs to another user. Zero and negative ids would address process groups, so they are
// refused. Our own id counts as not running: a leftover with that number is taken to be from an
// earlier process, so the clean-up must not overlap a replaceFile() of the same path in this
// process.
bool processRuns(qint64 pid) {
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid == getpid()) return false;
    return kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

SmallFile readSmallFile(const QString& path, qint64 maxBytes) {
    SmallFile file;
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        file.status = errno == ENOENT ? SmallFile::Status::missing : SmallFile::Status::unreadable;
        if (errno != ENOENT) file.error = systemError("cannot open it");
        return file;
    }
    // Inspecting the descriptor instead of the path ensures that the checks apply to the very file
    // that is read.
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        file.status = SmallFile::Status::unreadable;
        file.error = systemError("cannot inspect it");
    } else if (!S_ISREG(info.st_mode)) {
        file.status = SmallFile::Status::notRegular;
        file.error = QStringLiteral("it is not a regular file");
    } else if (info.st_size > maxBytes) {
        file.status = SmallFile::Status::tooLarge;
        file.error = QStringLiteral("it holds %1 bytes, more than %2").arg(info.st_size).arg(maxBytes);
    } else {
        // The size may change while we read: never take more than the cap and one byte.
        QByteArray data(maxBytes + 1, Qt::Uninitialized);
        qint64 got = 0;
        // One read may return fewer bytes than asked for, so the loop goes on until the end of the
        // file, an error or a full buffer.
        while (got < data.size()) {
            const ssize_t n = read(fd, data.data() + got, size_t(data.size() - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                file.status = SmallFile::Status::unreadable;
                file.error = systemError("read failed");
                break;
            }
            if (n == 0) break;
            got += n;
        }
        if (file.error.isEmpty()) {
            // The extra byte reveals growth: with a cap of 100, a file that grew to 150 fills all
            // 101 bytes and is refused, while one of exactly 100 passes.
            if (got > maxBytes) {
                file.status = SmallFile::Status::tooLarge;
                file.error = QStringLiteral("it grew beyond %1 bytes while read").arg(maxBytes);
            } else {
                // Cuts off the part of the buffer that was never filled, which holds uninitialised
                // bytes.
                data.truncate(got);
                file.status = SmallFile::Status::ok;
                file.data = std::move(data);
            }
        }
    }
    close(fd);
    return file;
}

bool replaceFile(const QString& path, const QByteArray& data, QString* error) {
    QByteArray temp = QFile::encodeName(path) + ".tmp-" + QByteArray::number(getpid()) + "-XXXXXX";
    // Replaces the six X in place, so `temp` then holds the real name for the later unlink and
    // rename. The file lies in the target's folder because a rename cannot cross file systems.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = systemError("cannot create a temporary file");
        return false;
    }
    // The message is built first, since close and unlink may change errno.
    const auto failWith = [&](const char* what, bool stillOpen) {
        *error = systemError(what);
        if (stillOpen) close(fd);
        unlink(temp.constData());
        return false;
    };
    const char* next = data.constData();
    qsizetype left = data.size();
    // A write may take only part of the data: if 4096 of 10000 bytes go out, the next round
    // continues with the remaining 5904.
    while (left > 0) {
        const ssize_t written = write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return failWith("write failed", true);
        next += written;
        left -= written;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the new name
    // on an incomplete file.
    if (fsync(fd) != 0) return failWith("sync failed", true);
    // After a failed close the descriptor must not be closed again, hence the false.
    if (close(fd) != 0) return failWith("close failed", false);
    if (rename(temp.constData(), QFile::encodeName(path).constData()) != 0)
        return failWith("cannot replace the file", false);
    // Make the rename itself durable; the new file is in place either way.
    const int dir = open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

QString moveAside(const QString& path) {
    // The milliseconds keep the names of files moved aside in the same second apart.
    const QString aside =
        path + QStringLiteral(".corrupt-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    if (rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return {};
    return aside;
}

QStringList removeLeftoverTemporaries(const QString& path) {
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    // The file name is escaped, so its dot matches only a dot. For "prefs.json", the entry
    // "prefs.json.tmp-1234-aB3xY9" matches and yields process id 1234; the looser wildcard below
    // only narrows the listing.
    const QRegularExpression name(u'^' + QRegularExpression::escape(target.fileName()) +
                                  QStringLiteral("\\.tmp-(\\d+)-[A-Za-z0-9]{6}$"));
    QStringList removed;
    const QStringList names =
        dir.entryList({target.fileName() + QStringLiteral(".tmp-*")}, QDir::Files | QDir::System);
    for (const QString& entry : names) {
        const QRegularExpressionMatch match = name.match(entry);
        if (!match.hasMatch() || processRuns(match.captured(1).toLongLong())) continue;
        if (QFile::remove(dir.filePath(entry))) removed << dir.filePath(entry);
    }
    return removed;
}

}  // namespace olvani
