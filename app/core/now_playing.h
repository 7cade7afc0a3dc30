// The now-playing sheet's logic below its view: the volume label and the
// sheet's own mute, the drag-to-dismiss maths, and the listener-trend table.
#pragma once

#include "core/live_data.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace olvani {

// The volume 0..1 as a whole percentage, halves away from zero: "50%".
QString volumeLabel(double volume);

// The sheet's volume with its own memory for unmuting. Every change is sent
// on to the player by the view, so the sheet and the mini player agree.
class SheetVolume {
public:
    explicit SheetVolume(double volume) : _volume(volume) {}

    double volume() const { return _volume; }
    double lastVolume() const { return _lastVolume; }
    bool muted() const { return _volume == 0; }
    void set(double volume) { _volume = volume; }
    // Mutes (remembering the volume) or restores the remembered volume, 1.0
    // when this sheet never muted. Returns the new volume.
    double toggleMute();

private:
    double _volume;
    double _lastVolume = 1.0;
};

// Drag to dismiss: the sheet follows the finger down by the pixels its content
// could not scroll, up to `travel`; released beyond `closeAt` it closes,
// otherwise it springs back.
class DismissDrag {
public:
    static constexpr double travel = 320;
    static constexpr double closeAt = 140;
    static constexpr double fullSpringBackMs = 240;

    enum class Release { none, close, springBack };

    double value() const { return _value; }
    // The sheet's downward shift in pixels.
    double offset() const { return _value * travel; }
    // `excess` pixels of a downward pull the content could not scroll.
    void pull(double excess);
    // The finger lifts (or the pointer is cancelled). springBack leaves the
    // value where it is; the view animates it to 0 over springBackMs() with
    // springBackValue() and calls reset() at the end.
    Release release() const;
    // value × 240 ms: the full way takes 240 ms, a shorter one its share.
    double springBackMs() const { return _value * fullSpringBackMs; }
    void reset() { _value = 0; }
    void setValue(double value);

    // The value `elapsedMs` into a spring back that started at `from`, on an
    // ease-out-back curve; the overshoot is cut at 0, as the value is 0..1.
    static double springBackValue(double from, double elapsedMs);

private:
    double _value = 0;
};

// The trend table: newest first, each row with a bar of the share of the
// range between the smallest and the largest count (never below 6 %).
struct TrendRow {
    QString time;  // fmtTime of the sample
    qint64 listeners = 0;
    double fraction = 1;  // bar width 0.06..1
    bool shaded = false;  // every other row, starting with the newest
};
struct TrendTable {
    qint64 low = 0;
    qint64 high = 0;
    qint64 avg = 0;   // the mean, halves away from zero
    QString summary;  // "Min 3 · Max 10 · Ø 6"
    QList<TrendRow> rows;
};
// `samples` oldest first, as the service keeps them.
TrendTable buildTrendTable(const QList<ListenerSample>& samples);

// Local wall-clock time as "09:05:30".
QString fmtTime(const QDateTime& time);

}  // namespace olvani
