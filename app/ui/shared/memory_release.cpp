/*
 * Trims the C heap after a quiet spell and reports the resident size before and after. Requests
 * restart one single-shot timer, whose timeout runs the pass.
 */
#include "ui/shared/memory_release.h"

#include "ui/ui_log.h"

#include <QFile>
#include <QQmlEngine>

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace olvani {

namespace {

// The second field of statm counts resident pages, hence the page size as factor; -1 means it
// could not be read.
qint64 residentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    if (fields.size() < 2) return -1;
    return fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
}

}  // namespace

MemoryRelease* MemoryRelease::instance() {
    static MemoryRelease* release = new MemoryRelease();
    return release;
}

MemoryRelease* MemoryRelease::create(QQmlEngine*, QJSEngine*) {
    // Keeps the QML engine from deleting the instance that C++ code shares.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

MemoryRelease::MemoryRelease(QObject* parent) : QObject(parent) {
    _timer.setSingleShot(true);
    _timer.setInterval(delayMs);
    connect(&_timer, &QTimer::timeout, this, &MemoryRelease::release);
}

void MemoryRelease::soon() {
    // Starting a running timer restarts it: requests at 0 and 600 ms give one pass at 1600 ms.
    _timer.start();
}

void MemoryRelease::release() {
    const qint64 before = residentBytes();
#if defined(__GLIBC__)
    // Without glibc nothing is trimmed, but the signal still comes.
    malloc_trim(0);
#endif
    const qint64 after = residentBytes();
    qCDebug(lcUi) << "heap pages given back: resident" << before / 1024 << "KiB ->"
                  << after / 1024 << "KiB";
    emit released(before, after);
}

}  // namespace olvani
