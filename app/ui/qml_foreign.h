// Types of the other layers that the views use, registered with the QML module.
#pragma once

#include "data/live_radio_service.h"

#include <QtQml/qqmlregistration.h>

namespace olvani {

struct LiveRadioServiceForeign {
    Q_GADGET
    QML_FOREIGN(olvani::LiveRadioService)
    QML_NAMED_ELEMENT(LiveRadioService)
    QML_UNCREATABLE("The main shell owns the service")
};

}  // namespace olvani
