// The hidden tuner's dial screen: drag, fling and snap on a clock, the signal
// window's content, tuning in. The ghost station's card, the hold gesture that
// opens the tuner and its page transition have files of their own beside it.
#pragma once

#include "core/dial_motion.h"
#include "core/tuner.h"
#include "ui/shared/frame_ticker.h"

#include <QtQml/qqmlregistration.h>
#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QVariant>

#include <memory>

namespace olvani {

class SecretTunerScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The entries (QList<TunerStation>), taken once when the tuner opens.
    Q_PROPERTY(QVariant stations READ stations WRITE setStations NOTIFY stationsChanged)
    Q_PROPERTY(QList<olvani::DialMarker> markers READ markers NOTIFY stationsChanged)
    // MHz under the needle, and as the dial reads it ("96.5 MHz").
    Q_PROPERTY(double freq READ freq NOTIFY freqChanged)
    Q_PROPERTY(QString readout READ readout NOTIFY freqChanged)
    // The dial's width; it shows 7 MHz across it.
    Q_PROPERTY(double dialWidth READ dialWidth WRITE setDialWidth NOTIFY dialWidthChanged)
    Q_PROPERTY(double pxPerMHz READ pxPerMHz NOTIFY dialWidthChanged)
    Q_PROPERTY(SignalKind signalKind READ signalKind NOTIFY lockChanged)
    // What the signal window shows: "static", "ghost" or "st_" and the station id.
    // A change of key cross-fades the window.
    Q_PROPERTY(QString windowKey READ windowKey NOTIFY lockChanged)
    // The locked station is available: the tune-in button shows.
    Q_PROPERTY(bool canTuneIn READ canTuneIn NOTIFY lockChanged)
    Q_PROPERTY(QString tuneInText READ tuneInText NOTIFY lockChanged)
    Q_PROPERTY(QString lockedName READ lockedName NOTIFY lockChanged)
    // A fling or a snap runs.
    Q_PROPERTY(bool moving READ moving NOTIFY movingChanged)
public:
    enum class SignalKind { Static, Station, Ghost };
    Q_ENUM(SignalKind)

    explicit SecretTunerScreenState(QObject* parent = nullptr);
    ~SecretTunerScreenState() override;

    QVariant stations() const { return QVariant::fromValue(_dial->stations()); }
    void setStations(const QVariant& stations);
    // C++ callers (tests: with a clock of their own).
    void setStations(const QList<TunerStation>& stations, MonotonicClock clock = steadyClock());
    const QList<DialMarker>& markers() const { return _markers; }
    double freq() const { return _dial->freq(); }
    QString readout() const { return mhzText(_dial->freq()); }
    double dialWidth() const { return _dialWidth; }
    void setDialWidth(double width);
    double pxPerMHz() const { return _motion->pxPerMHz(); }
    SignalKind signalKind() const;
    QString windowKey() const;
    bool canTuneIn() const;
    QString tuneInText() const;
    QString lockedName() const;
    bool moving() const { return _motion->running(); }
    const TunerDial& dial() const { return *_dial; }

    // The station card for a window key "st_<id>": {live, status, name, genre,
    // frequency, nowPlaying, listeners}; empty for other keys.
    Q_INVOKABLE QVariantMap card(const QString& key) const;

    // The pointer on the dial, by its x in pixels. A press becomes a drag once
    // it moved the platform's drag distance; its release flings or snaps.
    Q_INVOKABLE void pointerDown(double x);
    Q_INVOKABLE void pointerMove(double x);
    Q_INVOKABLE void pointerUp();
    Q_INVOKABLE void pointerCancel() { pointerUp(); }
    // Keyboard and wheel: moves the needle by `deltaMHz` on the 0.1 MHz grid, no snap.
    Q_INVOKABLE void step(double deltaMHz);
    // The tune-in button (and Enter): plays the locked station and closes the tuner.
    Q_INVOKABLE void tuneIn();
    // Ends any motion without a snap and asks to close.
    Q_INVOKABLE void close();
    // A frame of a running fling or snap (the state's frame ticker calls it).
    void tick();

    // Horizontal speed in pixels per second over the last 100 ms of recorded
    // moves; 0 when the pointer rested that long before `nowMs`.
    struct Sample {
        qint64 ms = 0;
        double x = 0;
    };
    static constexpr qint64 velocityWindowMs = 100;
    static double releaseVelocity(const QList<Sample>& samples, qint64 nowMs);

signals:
    void stationsChanged();
    void freqChanged();
    void dialWidthChanged();
    void lockChanged();
    void movingChanged();
    void tuneRequested(const QString& id);
    void closeRequested();

private:
    void _apply(const FreqChange& change);
    void _afterMotion(bool wasMoving);
    qint64 _now() const { return _clock(); }

    std::unique_ptr<TunerDial> _dial;
    std::unique_ptr<DialMotion> _motion;
    MonotonicClock _clock;
    QList<DialMarker> _markers;
    FrameTicker _ticker;
    double _dialWidth = 700;
    bool _pressed = false;
    bool _dragging = false;
    double _pressX = 0;
    double _lastX = 0;
    QList<Sample> _samples;
    bool _closed = false;
};

}  // namespace olvani
