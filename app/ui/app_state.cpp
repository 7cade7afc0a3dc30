#include "ui/app_state.h"

#include "ui/app_globals.h"

namespace olvani {

std::chrono::milliseconds OlvaniFMAppState::noticeDuration{6000};

OlvaniFMAppState::OlvaniFMAppState(QObject* parent) : QObject(parent) {
    _noticeTimer.setSingleShot(true);
    // The timer dies with this state, so a disposed root view changes nothing.
    connect(&_noticeTimer, &QTimer::timeout, this,
            [] { AppGlobals::instance()->setShowAudioStatus(false); });
}

void OlvaniFMAppState::initState() {
    if (AppGlobals::instance()->showAudioStatus()) _noticeTimer.start(noticeDuration);
}

}  // namespace olvani
