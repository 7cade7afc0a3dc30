// The sleep timer's arithmetic: the choices it offers, when a choice ends, how loud the last
// 30 seconds are and how the time left reads. The timer keeps a wall-clock deadline, so it
// holds across a suspend of the machine; everything here is a function of that deadline and
// the time now.
#pragma once

#include "core/schedule.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace olvani {

struct SleepOption {
    // 15, 30, 45, 60 or 90; 0 for "until the end of the show on air".
    int minutes = 0;
    QString label;  // "15 Min." … "90 Min.", "Bis Sendungsende"

    bool untilShowEnd() const { return minutes == 0; }
    bool operator==(const SleepOption&) const = default;
};

// The fade of the last seconds before the stop.
inline constexpr std::chrono::milliseconds sleepFadeLength{30'000};

// The choices offered now: the fixed lengths, and "Bis Sendungsende" while a show is on air.
QList<SleepOption> sleepOptions(const std::optional<ShowSlot>& onAir);

// When the show on air at `now` ends, as a local date-time ("22:00" of the slot's day, or of
// the next day for a show that runs past midnight). None when `slot` is not on air at `now`.
std::optional<QDateTime> showEndAfter(const ShowSlot& slot, const QDateTime& now);

// The deadline of `option` chosen at `now`; none for "Bis Sendungsende" without a show on air.
std::optional<QDateTime> sleepDeadline(const SleepOption& option, const QDateTime& now,
                                       const std::optional<ShowSlot>& onAir);

// The share of the volume `remaining` before the deadline: 1 until the fade begins, then
// down to 0 along a curve that starts and ends without a jump and falls about evenly in
// loudness (the cube of a smooth step, as volume controls map their sliders).
double sleepFadeGain(std::chrono::milliseconds remaining);

// "Schläft in 23 Min." (rounded up, so it never reads 0 Min. before the end); in the last
// minute "Schläft in 40 s".
QString sleepRemainingText(std::chrono::milliseconds remaining);

}  // namespace olvani
