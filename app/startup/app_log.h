// Logging category of start-up.
#pragma once

#include <QLoggingCategory>

namespace olvani {
Q_DECLARE_LOGGING_CATEGORY(lcApp)
}  // namespace olvani
