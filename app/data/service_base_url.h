// The base address a service asks: the configured one, or the build constant when none is
// configured; without a trailing "/", so that paths are appended as they are.
#pragma once

#include <QString>

namespace olvani {

inline QString serviceBaseUrl(QString configured, const char* buildConstant) {
    if (configured.isEmpty()) configured = QString::fromUtf8(buildConstant);
    while (configured.endsWith(u'/')) configured.chop(1);
    return configured;
}

}  // namespace olvani
