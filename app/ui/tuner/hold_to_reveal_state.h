// The hold-to-reveal control's state, which opens the hidden tuner from the
// now-playing sheet's disc.
#pragma once

#include "core/hold_to_reveal.h"
#include "ui/shared/frame_ticker.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace olvani {

// The hold gesture on the sheet's disc: the view forwards press and release,
// the state runs the charge on the frame ticker while it moves and says when a
// full hold revealed.
class HoldToRevealState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double value READ value NOTIFY changed)
    Q_PROPERTY(bool ringVisible READ ringVisible NOTIFY changed)
    Q_PROPERTY(double ringProgress READ ringProgress NOTIFY changed)
public:
    explicit HoldToRevealState(QObject* parent = nullptr);
    // Tests hand in a clock of their own.
    explicit HoldToRevealState(MonotonicClock clock, QObject* parent = nullptr);

    double value() const { return _controller.value(); }
    bool ringVisible() const { return _controller.ringVisible(); }
    double ringProgress() const { return _controller.ringProgress(); }
    HoldToRevealController::State holdState() const { return _controller.state(); }

    Q_INVOKABLE void press();
    // Release, or the gesture taken away (the press turned into a drag).
    Q_INVOKABLE void release();
    void tick();

signals:
    void changed();
    // A hold completed (once per press).
    void revealed();

private:
    void _after(double before, bool ringBefore);

    HoldToRevealController _controller;
    FrameTicker _ticker;
};

}  // namespace olvani
