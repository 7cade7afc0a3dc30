// The animation controller of one view: a value that rises from 0 to 1 over
// `duration` and starts again at 0, or runs back and forth (`alternate`). It
// advances only while it is wanted (`running`) and on screen (OnScreen: not on
// a hidden tab, not under an opaque route, not in a minimised window), and
// then continues where it stopped. Updates come at `interval` on the beat
// shared by every effect clock (RepeatingClock), so they land in the same
// frames as the glow and the pulsing dots.
#pragma once

#include "ui/shared/on_screen.h"
#include "ui/shared/repeating_clock.h"

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QQuickItem>

namespace olvani {

class EffectClock : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Milliseconds of one run from 0 to 1 (and of one run back when alternating).
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    // Milliseconds between two updates of the value (rounded to the shared beat).
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool alternate READ alternate WRITE setAlternate NOTIFY alternateChanged)
    // Whether the view wants the clock to run.
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Whether it advances now: wanted and on screen.
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    explicit EffectClock(QQuickItem* parent = nullptr);
    ~EffectClock() override;

    int duration() const { return _duration; }
    void setDuration(int ms);
    int interval() const { return _beat.tickMs(); }
    void setInterval(int ms);
    bool alternate() const { return _alternate; }
    void setAlternate(bool alternate);
    bool running() const { return _running; }
    void setRunning(bool running);
    bool ticking() const { return _ticking; }
    double value() const { return _value; }

    // The value after `phaseMs` of running time.
    static double valueAt(qint64 phaseMs, int duration, bool alternate);

signals:
    void durationChanged();
    void intervalChanged();
    void alternateChanged();
    void runningChanged();
    void tickingChanged();
    void valueChanged();

private:
    void _update();
    void _advance();
    void _setValue(double value);

    OnScreen* _onScreen;
    RepeatingClock _beat;
    QElapsedTimer _since;
    qint64 _phaseMs = 0;  // running time so far
    int _duration = 1000;
    bool _alternate = false;
    bool _running = true;
    bool _ticking = false;
    double _value = 0;
};

}  // namespace olvani
