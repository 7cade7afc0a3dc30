/*
 * Finds the next playable station by walking the list as a ring; both functions share one test of
 * what is playable.
 */
#include "core/station_step.h"

#include <algorithm>

namespace olvani {

namespace {

bool playable(const Station& station) {
    return station.availability == Availability::available;
}

}  // namespace

OptText stepStation(const QList<Station>& stations, const OptText& fromId, int direction) {
    const qsizetype n = stations.size();
    if (n == 0 || direction == 0) return std::nullopt;
    const int step = direction > 0 ? 1 : -1;
    qsizetype from = -1;
    if (fromId) {
        const auto it = std::find_if(stations.cbegin(), stations.cend(),
                                     [&](const Station& s) { return s.id == *fromId; });
        if (it != stations.cend()) from = it - stations.cbegin();
    }
    // Unknown start: begin just outside the list on the side the step comes from.
    if (from < 0) from = step > 0 ? n - 1 : 0;
    // The last round, k = n, is the start itself, so a lone available station steps to itself.
    // Adding n before the second % keeps the index from going negative: n = 3, from = 0, step = -1
    // gives (-1 + 3) % 3 = 2.
    for (qsizetype k = 1; k <= n; ++k) {
        const Station& candidate = stations[((from + k * step) % n + n) % n];
        if (playable(candidate)) return candidate.id;
    }
    return std::nullopt;
}

bool canStepStations(const QList<Station>& stations) {
    return std::any_of(stations.cbegin(), stations.cend(), playable);
}

}  // namespace olvani
