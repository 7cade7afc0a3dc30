// Logging category of the playback layer.
#pragma once

#include <QLoggingCategory>

namespace olvani {
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
}  // namespace olvani
