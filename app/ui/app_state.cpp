#include "ui/app_state.h"

#include "startup.h"

#include <QCoreApplication>

namespace olvani {

std::chrono::milliseconds OlvaniFMAppState::noticeDuration{6000};

AudioStatus* AudioStatus::instance() {
    static AudioStatus* status = new AudioStatus(qApp);
    return status;
}

AudioStatus* AudioStatus::create(QQmlEngine*, QJSEngine*) {
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}

bool AudioStatus::show() const { return _showAudioStatus; }
bool AudioStatus::serviceReady() const { return _audioServiceReady; }
QString AudioStatus::text() const { return _audioStatusText; }
QColor AudioStatus::color() const { return QColor::fromRgba(_audioStatusColor); }

void AudioStatus::hideNotice() {
    if (!_showAudioStatus) return;
    _showAudioStatus = false;
    emit changed();
}

OlvaniFMAppState::OlvaniFMAppState(QObject* parent) : QObject(parent) {
    _noticeTimer.setSingleShot(true);
    // The timer dies with this state, so a disposed root view changes nothing.
    connect(&_noticeTimer, &QTimer::timeout, this, [] { AudioStatus::instance()->hideNotice(); });
}

void OlvaniFMAppState::initState() {
    if (_showAudioStatus) _noticeTimer.start(noticeDuration);
}

}  // namespace olvani
