#include "startup/app_log.h"

namespace olvani {
Q_LOGGING_CATEGORY(lcApp, "olvani.app")
}  // namespace olvani
