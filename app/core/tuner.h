// The hidden tuner's scale: where the stations lie on the FM band, what the
// needle locks onto, where a released dial snaps to, and the texts of its
// station card. Everything here is pure and deterministic; the dial's motion
// over time lives in dial_motion.h.
#pragma once

#include "core/live_data.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace olvani {

// The tuner's view of one station, taken once when the tuner opens.
struct TunerStation {
    QString id;
    QString name;
    QString genre;
    bool available = false;
    QString statusLabel;              // German label of the availability
    std::optional<qint64> listeners;  // absent without a live status
    OptText nowPlaying;               // the live status's display text; absent without one
    quint32 color = 0xFF6C63FF;       // the station's primary artwork colour (0xAARRGGBB)

    bool operator==(const TunerStation&) const = default;
};

namespace tuner {
constexpr double scaleMin = 87.5;
constexpr double scaleMax = 108.0;
constexpr double bandLow = 88.6;
constexpr double bandHigh = 104.4;
constexpr double singleStationFreq = 96.5;
constexpr double ghostFreq = 107.9;
constexpr double lockWindow = 0.28;      // locked at a distance ≤ this
constexpr double snapWindow = 0.55;      // snaps from a distance < this
constexpr double snapDeadZone = 0.002;   // closer than this: no snap
constexpr double flingThreshold = 0.35;  // MHz per second
constexpr double frictionDrag = 0.22;
constexpr double springMass = 1.0;
constexpr double springStiffness = 240.0;
constexpr double springDamping = 26.0;
constexpr double emptyStartFreq = 92.0;
constexpr double visibleSpan = 7.0;  // MHz across the dial's width
constexpr double dialHeight = 132.0;
inline const QString ghostId = QStringLiteral("__ghost__");
}  // namespace tuner

// A station's place on the scale.
struct StationFreq {
    QString id;
    double freq = 0;
    bool operator==(const StationFreq&) const = default;
};

// What one frequency change did, so the view can give the right feedback.
struct FreqChange {
    double freq = 0;           // the frequency after the call (clamped to the scale)
    bool changed = false;      // it moved
    bool click = false;        // a new whole MHz was reached: selection click
    bool lockChanged = false;  // the locked station (or ghost) changed
    bool lightImpact = false;  // it locked onto a station or the ghost (unlocking is silent)
};

// The tuner's state below the view: the stations on the scale, the frequency
// under the needle and what it is locked onto. The frequency changes only
// through setFreq().
class TunerDial {
public:
    explicit TunerDial(QList<TunerStation> stations = {});

    const QList<TunerStation>& stations() const { return _stations; }
    const QList<StationFreq>& freqOf() const { return _freqOf; }
    std::optional<double> freqOf(const QString& id) const;
    const TunerStation& startEntry() const { return _start; }

    double freq() const { return _freq; }
    const OptText& lockedId() const { return _lockedId; }
    // The locked station entry; none between stations and on the ghost.
    const TunerStation* lockedStation() const;
    bool onGhost() const { return _lockedId == tuner::ghostId; }
    int lastWholeMHz() const { return _lastWholeMHz; }

    FreqChange setFreq(double x);
    OptText nearestLocked() const { return nearestLocked(_freq, _freqOf); }
    std::optional<double> snapTarget() const { return snapTarget(_freq, _freqOf); }

    // Stations spread evenly over the band in station order, rounded to 0.1 MHz
    // (halves away from zero); a single station sits at 96.5 MHz.
    static QList<StationFreq> assignFrequencies(const QList<TunerStation>& stations);
    // The first available entry, else the first entry, else a placeholder.
    static TunerStation startEntry(const QList<TunerStation>& stations);
    // The ghost first; then the nearest station within the lock window, the
    // later one winning a tie.
    static OptText nearestLocked(double freq, const QList<StationFreq>& freqOf);
    // The nearest of the stations (in order) and the ghost (last) within the
    // snap window, the earlier one winning a tie; none when there is none or
    // when the dial already sits within the dead zone of it.
    static std::optional<double> snapTarget(double freq, const QList<StationFreq>& freqOf);
    // A release at `velocity` MHz per second flings; a slower one snaps at once.
    static bool shouldFling(double velocity);

private:
    QList<TunerStation> _stations;
    QList<StationFreq> _freqOf;
    TunerStation _start;
    double _freq = tuner::scaleMin;
    OptText _lockedId;
    int _lastWholeMHz = 0;
};

// ---------------------------------------------------------------- entries and texts

// "Auf Sendung", "Bald auf Sendung", "Wartung", "Unbekannt".
QString availabilityLabel(Availability availability);

// One entry per station, in station order; `statusOf` gives a station's live
// status, if any.
QList<TunerStation> buildTunerStations(
    const QList<Station>& stations,
    const std::function<std::optional<LiveStatus>(const QString& id)>& statusOf);

// "96.5 MHz": the readout of the dial and the frequency on the station card.
QString mhzText(double freq);

// The texts of the station card and the tune-in button for a locked entry.
struct TunerCardTexts {
    bool live = false;  // the entry has a listener count
    QString status;     // "EINGERASTET" when live, else the status label in capitals
    QString name;       // the name in capitals
    QString frequency;  // mhzText of the entry's place, 0.0 when it has none
    OptText listeners;  // "1 Hörer gerade live" / "N Hörer gerade live" when live
    QString tuneIn;     // "<NAME> EINSCHALTEN"
};
TunerCardTexts tunerCardTexts(const TunerStation& station, std::optional<double> freq);

// A station marker on the dial: at `freq`, labelled with the name in capitals,
// in the station's colour while it has listeners, dim white otherwise.
struct DialMarker {
    double freq = 0;
    QString label;
    quint32 color = 0;  // 0xAARRGGBB
    bool live = false;
    bool operator==(const DialMarker&) const = default;
};
QList<DialMarker> dialMarkers(const TunerDial& dial);

// ---------------------------------------------------------------- the tuner's page transition

// One frame of the tuner's swing-in for the route's progress p (0..1; the
// closing transition runs the same frames backwards). The page turns about
// its centre: perspective 0.0012, tilted back about the x axis and shrunk.
struct TunerRouteFrame {
    double curve = 0;      // ease-out-quart of p
    double rotationX = 0;  // radians, (1 − curve) × −0.9
    double scale = 1;      // 0.86 + 0.14 × curve
    double opacity = 0;    // curve
    // Identity · perspective · rotation about x · scale, row-major.
    std::array<double, 16> matrix{};

    // Where a point given relative to the page's centre is drawn, relative to the centre.
    QPointF map(QPointF fromCentre) const;
};
constexpr int tunerRouteOpenMs = 520;
constexpr int tunerRouteCloseMs = 320;
double easeOutQuart(double p);
TunerRouteFrame tunerRouteFrame(double p);

}  // namespace olvani
