/*
 * Logs the kind as its enum number: mediumImpact appears as 2.
 */
#include "ui/shared/haptics.h"

#include "ui/ui_log.h"

namespace olvani {

void haptic(HapticKind kind) {
    qCDebug(lcUi) << "haptic feedback" << int(kind);
}

}  // namespace olvani
