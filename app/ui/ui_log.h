/*
 * Declares the logging category lcUi for sources that include it.
 */
#pragma once

#include <QLoggingCategory>

namespace olvani {
Q_DECLARE_LOGGING_CATEGORY(lcUi)
}
