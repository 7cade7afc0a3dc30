/*
 * Counts each request in a fixed array indexed by the enum value, then logs it.
 */
#include "ui/haptics.h"

#include "ui/ui_log.h"

namespace olvani {

namespace {
std::array<int, 4> counts{};
}

void haptic(HapticKind kind) {
    ++counts[size_t(kind)];
    qCDebug(lcUi) << "haptic feedback" << int(kind);
}

int hapticCount(HapticKind kind) {
    return counts[size_t(kind)];
}

}  // namespace olvani
