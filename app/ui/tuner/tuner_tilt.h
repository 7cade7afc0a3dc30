// The page transition of the hidden tuner's route.
#pragma once

#include "core/tuner.h"

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QQuickItem>

namespace olvani {

// The tuner's page transition for the route's progress (0..1): the page swings
// up about `origin` from tilted back, shrunk and transparent (the view binds
// its opacity to `curve`).
class TunerTilt : public QQuickTransform {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QPointF origin READ origin WRITE setOrigin NOTIFY originChanged)
    Q_PROPERTY(double curve READ curve NOTIFY progressChanged)
public:
    explicit TunerTilt(QObject* parent = nullptr);

    double progress() const { return _progress; }
    void setProgress(double progress);
    QPointF origin() const { return _origin; }
    void setOrigin(QPointF origin);
    double curve() const { return tunerRouteFrame(_progress).curve; }

    void applyTo(QMatrix4x4* matrix) const override;

signals:
    void progressChanged();
    void originChanged();

private:
    double _progress = 0;
    QPointF _origin;
};

}  // namespace olvani
