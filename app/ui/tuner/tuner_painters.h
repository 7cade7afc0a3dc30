// The hidden tuner's painters: the dial with its scale, markers and needle,
// the static of an empty frequency, and the charging ring of the hold
// gesture. Each holds exactly what it draws and repaints only when one of
// those values changes (numbers compared as numbers, a NaN always differs).
#pragma once

#include "core/tuner.h"
#include "ui/shared/painted_item.h"

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QStaticText>

class QPainter;

namespace olvani {

// The tuning scale, amber on near-black: a soft glow, tenth/half/whole MHz
// ticks with labels, station markers, the ghost's dot, the red needle in the
// middle and the frequency readout. Only what lies near the visible span is
// drawn, and texts are laid out once and reused, because the dial repaints on
// every frame of its glow.
class DialPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double freq READ freq WRITE setFreq NOTIFY freqChanged)
    Q_PROPERTY(double pxPerMHz READ pxPerMHz WRITE setPxPerMHz NOTIFY pxPerMHzChanged)
    // 0.75..1: the strength of the glow behind the scale.
    Q_PROPERTY(double glow READ glow WRITE setGlow NOTIFY glowChanged)
    Q_PROPERTY(
        QList<olvani::DialMarker> markers READ markers WRITE setMarkers NOTIFY markersChanged)
public:
    explicit DialPainter(QQuickItem* parent = nullptr);

    double freq() const { return _freq; }
    void setFreq(double freq);
    double pxPerMHz() const { return _pxPerMHz; }
    void setPxPerMHz(double px);
    double glow() const { return _glow; }
    void setGlow(double glow);
    const QList<DialMarker>& markers() const { return _markers; }
    void setMarkers(const QList<DialMarker>& markers);

    void paint(QPainter* painter) override;

    enum class TickKind { tenth, half, whole };
    struct Tick {
        double x = 0;
        int k = 0;  // the frequency in tenths of a MHz
        TickKind kind = TickKind::tenth;
    };
    // The ticks within 4 MHz of `freq` that lie on the scale, left to right.
    static QList<Tick> ticks(double freq, double pxPerMHz, double width);

signals:
    void freqChanged();
    void pxPerMHzChanged();
    void glowChanged();
    void markersChanged();

private:
    const QImage& _glowImage(double radius);
    const QStaticText& _tickLabel(int mhz);

    double _freq = tuner::scaleMin;
    double _pxPerMHz = 100;
    double _glow = 1.0;
    QList<DialMarker> _markers;

    // Caches: the glow at full strength, laid-out texts and their fonts.
    QImage _glow1;
    double _glowRadius = -1;
    QFont _labelFont, _markerFont, _readoutFont;
    QHash<int, QStaticText> _tickLabels;
    QList<QStaticText> _markerLabels;
    QStaticText _readout;
    QString _readoutText;
};

// The static of an empty frequency: 90 bars of random height and strength
// from a generator seeded with floor(1000 · t), and a scan line running down.
// Equal t gives an equal picture.
class StaticPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double t READ t WRITE setT NOTIFY tChanged)
public:
    explicit StaticPainter(QQuickItem* parent = nullptr);

    double t() const { return _t; }
    void setT(double t);

    void paint(QPainter* painter) override;

    static constexpr int barCount = 90;
    struct Bar {
        double height = 0;  // fraction of the height, 0..0.75
        double alpha = 0;   // 0.03..0.1
        bool operator==(const Bar&) const = default;
    };
    static QList<Bar> bars(double t);
    // The scan line's top as a fraction of the height.
    static double scanLine(double t);

signals:
    void tChanged();

private:
    double _t = 0;
};

// The charging ring of the hold gesture: an amber-pink arc from 12 o'clock
// clockwise by `progress` of a full turn, and a thin amber circle fading in
// over the last tenth.
class ChargeRingPainter : public PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
public:
    explicit ChargeRingPainter(QQuickItem* parent = nullptr);

    double progress() const { return _progress; }
    void setProgress(double progress);

    void paint(QPainter* painter) override;

signals:
    void progressChanged();

private:
    double _progress = 0;
};

}  // namespace olvani
