/*
 * Defines the logging category lcUi under the name olvani.ui.
 */
#include "ui/ui_log.h"

namespace olvani {
Q_LOGGING_CATEGORY(lcUi, "olvani.ui")
}
