// Gives the heap's free pages back to the system after a screen closed. The C
// allocator keeps what a closed page freed for later allocations, so without this
// every screen the listener opened once stays in the resident size for the
// hours the radio plays on in the background.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QTimer>

class QQmlEngine;
class QJSEngine;

namespace olvani {

class MemoryRelease : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    // How long after the last request the pages are given back: a closing page is
    // deleted only after its transition, and several closes in a row cost one pass.
    static constexpr int delayMs = 1000;

    static MemoryRelease* instance();
    static MemoryRelease* create(QQmlEngine*, QJSEngine*);

    // Asks for a pass once things have settled (see delayMs).
    Q_INVOKABLE void soon();

signals:
    // A pass ran; `residentBefore` and `residentAfter` are the resident size in bytes.
    void released(qint64 residentBefore, qint64 residentAfter);

private:
    explicit MemoryRelease(QObject* parent = nullptr);
    void release();

    QTimer _timer;
};

}  // namespace olvani
