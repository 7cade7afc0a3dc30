#include "ui/shared/hover_targets.h"

#include "ui/ui_log.h"

#include <QList>
#include <QPointingDevice>
#include <QQuickWindow>

#include <dlfcn.h>

namespace olvani {

namespace {
using TargetsOf = QList<QObject*>& (*)(const QInputDevice*);

// QQuickPointerHandlerPrivate::deviceDeliveryTargets(const QInputDevice*), looked up at run
// time: it is Qt's private API, so a Qt without it (or with a fix of its own) is no failure.
TargetsOf targetsOf() {
    static const TargetsOf function = [] {
        auto* found = reinterpret_cast<TargetsOf>(dlsym(
            RTLD_DEFAULT, "_ZN27QQuickPointerHandlerPrivate21deviceDeliveryTargetsEPK12QInputDevice"));
        if (!found) qCInfo(lcUi) << "hover targets: this Qt has no per-device list to trim";
        return found;
    }();
    return function;
}

QList<QObject*>* primaryTargets() {
    const TargetsOf of = targetsOf();
    return of ? &of(QPointingDevice::primaryPointingDevice()) : nullptr;
}
}  // namespace

void HoverTargets::trimAfterEachFrame(QQuickWindow* window) {
    if (!targetsOf()) return;
    // afterAnimating comes on the GUI thread with every frame, between two deliveries.
    QObject::connect(window, &QQuickWindow::afterAnimating, window, &HoverTargets::trim);
}

qsizetype HoverTargets::count() {
    const QList<QObject*>* targets = primaryTargets();
    return targets ? targets->size() : -1;
}

void HoverTargets::trim() {
    if (QList<QObject*>* targets = primaryTargets()) targets->clear();
}

}  // namespace olvani
