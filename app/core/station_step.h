// Stepping through the station list, as the desktop's Next and Previous buttons
// and the keyboard do: to the next (or previous) station that can be played,
// wrapping around at either end and passing over stations that are not available.
#pragma once

#include "core/live_data.h"

#include <QList>

namespace olvani {

// The id of the available station `direction` (+1 next, -1 previous) steps away from
// `fromId` in `stations`. From a station that is not in the list (or from none), the
// first available station for +1 and the last for -1. None when no station is available.
OptText stepStation(const QList<Station>& stations, const OptText& fromId, int direction);

// Whether stepping can lead anywhere: at least one station is available.
bool canStepStations(const QList<Station>& stations);

}  // namespace olvani
