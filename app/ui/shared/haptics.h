// Haptic feedback by kind of action. The desktop has no haptic motor, so a
// request is only written to the debug log.
#pragma once

namespace olvani {

enum class HapticKind { selectionClick, lightImpact, mediumImpact, heavyImpact };

void haptic(HapticKind kind);

}  // namespace olvani
