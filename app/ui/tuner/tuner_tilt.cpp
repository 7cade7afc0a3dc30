/*
 * Applies the route frame's matrix for the current progress around a movable origin, and requests
 * an update whenever either value changes.
 */
#include "ui/tuner/tuner_tilt.h"

#include "ui/shared/repaint.h"

#include <QMatrix4x4>

namespace olvani {

TunerTilt::TunerTilt(QObject* parent) : QQuickTransform(parent) {}

void TunerTilt::setProgress(double progress) {
    if (!differs(progress, _progress)) return;
    _progress = progress;
    update();
    emit progressChanged();
}

void TunerTilt::setOrigin(QPointF origin) {
    if (origin == _origin) return;
    _origin = origin;
    update();
    emit originChanged();
}

void TunerTilt::applyTo(QMatrix4x4* matrix) const {
    const auto& m = tunerRouteFrame(_progress).matrix;
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = float(m[size_t(i)]);
    const QMatrix4x4 frame(values);  // row-major, as the frame gives it
    QMatrix4x4 about;
    about.translate(float(_origin.x()), float(_origin.y()));
    // Points pass through these steps from last to first: the origin is shifted to (0, 0), the
    // frame is applied there, and the shift is undone.
    about *= frame;
    about.translate(float(-_origin.x()), float(-_origin.y()));
    *matrix *= about;
}

}  // namespace olvani
