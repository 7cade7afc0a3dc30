// The repaint test of the custom painters: a painter repaints only when a
// value it draws changed. Doubles compare as numbers; a NaN always counts as
// changed.
#pragma once

#include <cmath>

namespace olvani {

inline bool differs(double a, double b) {
    return std::isnan(a) || std::isnan(b) || a != b;
}

}  // namespace olvani
