// Haptic feedback by kind of action. The desktop has no haptic motor: the
// calls are counted (tests observe them) and logged at debug level.
#pragma once

#include <array>

namespace olvani {

enum class HapticKind { selectionClick, lightImpact, mediumImpact, heavyImpact };

void haptic(HapticKind kind);
// How often each kind was requested in this process.
int hapticCount(HapticKind kind);

}  // namespace olvani
