/*
 * Computes everything the tuner shows, without timers or drawing. buildTunerStations merges
 * stations, live status and artwork colour into entries, from which a TunerDial derives fixed
 * places on the scale and a start entry. After that setFreq is the one way to move the needle; it
 * updates frequency, whole MHz and lock together and reports what changed. Card texts and dial
 * markers are derived from that state, while the route functions at the end stand apart and depend
 * on the progress value alone.
 */
#include "core/tuner.h"

#include "core/station_art.h"

#include <algorithm>
#include <cmath>

namespace olvani {

// ---------------------------------------------------------------- TunerDial

TunerDial::TunerDial(QList<TunerStation> stations)
    : _stations(std::move(stations)),
      _freqOf(assignFrequencies(_stations)),
      _start(startEntry(_stations)) {
    // The initialisers above read _stations, not the moved-from parameter, so _stations must stay
    // declared before _freqOf and _start. The placeholder of an empty list has no place on the
    // scale, which is when emptyStartFreq applies. The lock and the whole MHz are set here so that
    // the first setFreq reports only real changes.
    _freq = freqOf(_start.id).value_or(tuner::emptyStartFreq);
    _lockedId = nearestLocked();
    _lastWholeMHz = int(std::floor(_freq));
}

std::optional<double> TunerDial::freqOf(const QString& id) const {
    for (const StationFreq& entry : _freqOf) {
        if (entry.id == id) return entry.freq;
    }
    return std::nullopt;
}

// The pointer leads into the dial's own list, so it must not outlive the dial.
const TunerStation* TunerDial::lockedStation() const {
    if (!_lockedId || onGhost()) return nullptr;
    for (const TunerStation& station : _stations) {
        if (station.id == *_lockedId) return &station;
    }
    return nullptr;
}

FreqChange TunerDial::setFreq(double x) {
    FreqChange change;
    // NaN would stick forever (every later comparison fails): ignore it.
    if (std::isnan(x)) {
        change.freq = _freq;
        return change;
    }
    const double f = std::clamp(x, tuner::scaleMin, tuner::scaleMax);
    change.freq = f;
    // Compared after clamping: pushing on against an end of the scale reports no change and gives
    // no further feedback.
    if (f == _freq) return change;
    _freq = f;
    change.changed = true;

    // Works in both directions, as 95.9 to 96.0 and back each change the floor. A jump across
    // several MHz still gives a single click.
    const int whole = int(std::floor(f));
    if (whole != _lastWholeMHz) {
        _lastWholeMHz = whole;
        change.click = true;
    }
    // Needs the new _freq, so it comes after the assignment. Going straight from one station to
    // another counts as one lock change with an impact; leaving a station for none sets
    // lockChanged alone.
    const OptText id = nearestLocked();
    if (id != _lockedId) {
        _lockedId = id;
        change.lockChanged = true;
        change.lightImpact = id.has_value();
    }
    return change;
}

QList<StationFreq> TunerDial::assignFrequencies(const QList<TunerStation>& stations) {
    QList<StationFreq> out;
    const qsizetype n = stations.size();
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // The case n == 1 also avoids dividing by zero. Four stations lie 15.8 / 3 MHz apart
        // before rounding and land on 88.6, 93.9, 99.1 and 104.4.
        const double f = n == 1 ? tuner::singleStationFreq
                                : tuner::bandLow + double(i) / double(n - 1) *
                                                       (tuner::bandHigh - tuner::bandLow);
        out.append({stations[i].id, std::round(f * 10) / 10});  // halves away from zero
    }
    return out;
}

TunerStation TunerDial::startEntry(const QList<TunerStation>& stations) {
    for (const TunerStation& station : stations) {
        if (station.available) return station;
    }
    if (!stations.isEmpty()) return stations.first();
    TunerStation placeholder;
    placeholder.id = QStringLiteral("_");
    placeholder.name = QStringLiteral("—");
    placeholder.color = 0xFF6C63FF;
    return placeholder;
}

OptText TunerDial::nearestLocked(double freq, const QList<StationFreq>& freqOf) {
    if (std::fabs(freq - tuner::ghostFreq) <= tuner::lockWindow) return tuner::ghostId;
    OptText candidate;
    // Starting at the window's width makes it the limit for the first match, and <= keeps a
    // station exactly on the edge locked.
    double best = tuner::lockWindow;
    for (const StationFreq& entry : freqOf) {
        const double d = std::fabs(entry.freq - freq);
        if (d <= best) {  // a tie goes to the later station
            best = d;
            candidate = entry.id;
        }
    }
    return candidate;
}

std::optional<double> TunerDial::snapTarget(double freq, const QList<StationFreq>& freqOf) {
    std::optional<double> target;
    // The snap window is wider than the lock window: at 96.1 a station at 96.5 is 0.4 away, too
    // far to lock but near enough to snap to.
    double best = tuner::snapWindow;
    auto consider = [&](double candidate) {
        const double d = std::fabs(candidate - freq);
        if (d < best) {  // a tie keeps the earlier candidate
            best = d;
            target = candidate;
        }
    };
    for (const StationFreq& entry : freqOf) consider(entry.freq);
    consider(tuner::ghostFreq);
    // Tested after the nearest candidate is known, so a dial resting on one station is not pulled
    // to another: 96.499 beside 96.5 gives no target.
    if (target && best < tuner::snapDeadZone) return std::nullopt;
    return target;
}

bool TunerDial::shouldFling(double velocity) {
    return velocity != 0 && std::fabs(velocity) >= tuner::flingThreshold;
}

// ---------------------------------------------------------------- entries and texts

QString availabilityLabel(Availability availability) {
    // With no default label, a compiler can warn when an enumerator is added without a text here.
    switch (availability) {
        case Availability::available:
            return QStringLiteral("Auf Sendung");
        case Availability::comingSoon:
            return QStringLiteral("Bald auf Sendung");
        case Availability::maintenance:
            return QStringLiteral("Wartung");
        case Availability::unknown:
            break;
    }
    return QStringLiteral("Unbekannt");
}

QList<TunerStation> buildTunerStations(
    const QList<Station>& stations,
    const std::function<std::optional<LiveStatus>(const QString& id)>& statusOf) {
    QList<TunerStation> out;
    out.reserve(stations.size());
    for (const Station& station : stations) {
        TunerStation entry;
        entry.id = station.id;
        entry.name = station.name;
        entry.genre = station.genre;
        entry.available = station.availability == Availability::available;
        entry.statusLabel = availabilityLabel(station.availability);
        // An empty std::function would throw when called, so it counts as having no status.
        if (const std::optional<LiveStatus> status =
                statusOf ? statusOf(station.id) : std::nullopt) {
            entry.listeners = status->listeners;
            entry.nowPlaying = status->display();
        }
        entry.color = StationArt::of(station.id).primary;
        out.append(entry);
    }
    return out;
}

QString mhzText(double freq) {
    return QString::number(freq, 'f', 1) + u" MHz";
}

TunerCardTexts tunerCardTexts(const TunerStation& station, std::optional<double> freq) {
    TunerCardTexts texts;
    // The listener count alone decides, not `available`; a count of 0 is still live and reads "0
    // Hörer gerade live".
    texts.live = station.listeners.has_value();
    texts.status = texts.live ? QStringLiteral("EINGERASTET") : station.statusLabel.toUpper();
    texts.name = station.name.toUpper();
    texts.frequency = mhzText(freq.value_or(0.0));
    if (texts.live) {
        texts.listeners = *station.listeners == 1
                              ? QStringLiteral("1 Hörer gerade live")
                              : QString::number(*station.listeners) + u" Hörer gerade live";
    }
    texts.tuneIn = (station.name + u" einschalten").toUpper();
    return texts;
}

QList<DialMarker> dialMarkers(const TunerDial& dial) {
    QList<DialMarker> out;
    out.reserve(dial.freqOf().size());
    for (const StationFreq& entry : dial.freqOf()) {
        // Takes the first station with the id, so entries sharing an id would share its label and
        // colour too.
        const auto station = std::find_if(dial.stations().begin(), dial.stations().end(),
                                          [&](const TunerStation& s) { return s.id == entry.id; });
        DialMarker marker;
        marker.freq = entry.freq;
        if (station == dial.stations().end()) {
            marker.label = entry.id;
            marker.color = 0x61FFFFFF;
        } else {
            marker.label = station->name.toUpper();
            marker.live = station->listeners.has_value();
            marker.color = marker.live ? station->color : 0x61FFFFFF;
        }
        out.append(marker);
    }
    return out;
}

// ---------------------------------------------------------------- route transition

double easeOutQuart(double p) {
    // The clamp holds the curve at 0 or 1 when p overshoots. Halfway, q = 0.5 and the result is 1
    // - 0.0625 = 0.9375.
    const double q = 1.0 - std::clamp(p, 0.0, 1.0);
    return 1.0 - q * q * q * q;
}

TunerRouteFrame tunerRouteFrame(double p) {
    TunerRouteFrame frame;
    const double c = easeOutQuart(p);
    frame.curve = c;
    frame.rotationX = (1.0 - c) * -0.9;
    frame.scale = 0.86 + 0.14 * c;
    frame.opacity = c;
    // P · Rx · S with P the identity plus 0.0012 at row 3, column 2.
    const double cs = std::cos(frame.rotationX), sn = std::sin(frame.rotationX), s = frame.scale;
    // Element (row, column) is at row * 4 + column, the layout map() relies on. At p = 1 the upper
    // three rows are the identity, and the remaining perspective term acts on z only, so the flat
    // page is drawn unchanged.
    frame.matrix = {s,
                    0,
                    0,
                    0,  //
                    0,
                    cs * s,
                    -sn * s,
                    0,  //
                    0,
                    sn * s,
                    cs * s,
                    0,  //
                    0,
                    0.0012 * sn * s,
                    0.0012 * cs * s,
                    1};
    return frame;
}

QPointF TunerRouteFrame::map(QPointF fromCentre) const {
    const double x = fromCentre.x(), y = fromCentre.y();
    const auto& m = matrix;
    // The page is flat (z = 0), so the third column drops out. Dividing by w gives the
    // perspective: at p = 0 the point (0, 100) has w of about 0.92 and is drawn at about (0, 58).
    const double w = m[12] * x + m[13] * y + m[15];
    return {(m[0] * x + m[1] * y + m[3]) / w, (m[4] * x + m[5] * y + m[7]) / w};
}

}  // namespace olvani
