#include "playback/audio_session.h"

#include "playback/audio_log.h"

#include <QCoreApplication>
#include <QPromise>

#include <stdexcept>

namespace olvani {

AudioSessionConfiguration AudioSessionConfiguration::music() {
    AudioSessionConfiguration c;
    c.avAudioSessionCategory = QStringLiteral("playback");
    c.avAudioSessionMode = QStringLiteral("default");
    c.androidAudioContentType = 2;  // music
    c.androidAudioFlags = 0;
    c.androidAudioUsage = 1;          // media
    c.androidAudioFocusGainType = 1;  // gain
    c.androidWillPauseWhenDucked = true;
    return c;
}

AudioSession::AudioSession(QObject* parent) : QObject(parent) {
    if (!listenForSleep(QDBusConnection::systemBus()))
        qCInfo(lcAudio) << "audio session: no system bus, sleep is not an interruption";
}

bool AudioSession::listenForSleep(const QDBusConnection& bus) {
    if (!bus.isConnected()) return false;
    QDBusConnection connection(bus);
    return connection.connect(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(_onPrepareForSleep(bool)));
}

void AudioSession::_onPrepareForSleep(bool start) {
    emit interruption({.begin = start, .type = AudioInterruptionType::pause});
}

AudioSession* AudioSession::instance() {
    static AudioSession* session = new AudioSession(QCoreApplication::instance());
    return session;
}

QFuture<void> AudioSession::configure(const AudioSessionConfiguration& configuration) {
    QPromise<void> promise;
    promise.start();
    if (_nextError) {
        const QString error = *std::exchange(_nextError, std::nullopt);
        promise.setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
    } else {
        _configuration = configuration;
        emit configurationChanged();
    }
    promise.finish();
    return promise.future();
}

}  // namespace olvani
