/*
 * Takes and drops logind's inhibitor locks as playback comes and goes. Player and handler signals
 * run _update, which reduces them to one wanted flag and acts only when that flag flips: _take
 * sends an asynchronous Inhibit call for each lock, _release closes whatever is held. A reply can
 * arrive after the flag has flipped again, so its callback checks the flag before keeping the
 * descriptor.
 */
#include "playback/sleep_inhibitor.h"

#include "playback/audio_log.h"
#include "playback/fm_base_handler.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace olvani {

namespace {

const QString kLogind = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

}  // namespace

SleepInhibitor::SleepInhibitor(FmBaseHandler* handler, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), _handler(handler), _bus(bus) {
    // The reply callback finds its lock by the first field, so these names must stay unique.
    _locks.push_back({QStringLiteral("idle"), QStringLiteral("block"), {}, false});
    _locks.push_back({QStringLiteral("sleep"), QStringLiteral("delay"), {}, false});
    connect(handler->player(), &AudioPlayer::playerStateChanged, this, &SleepInhibitor::_update);
    connect(handler, &FmBaseHandler::wantPlayingChanged, this, &SleepInhibitor::_update);
    // Quitting releases the locks before the handler and its player go away.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
            // Without a handler _update computes "not wanted", which leads to _release.
            _handler = nullptr;
            _update();
        });
    // The handler may already be playing, and no signal would tell of that.
    _update();
}

SleepInhibitor::~SleepInhibitor() {
    _wanted = false;
    _release();
}

int SleepInhibitor::held() const {
    int n = 0;
    for (const Lock& lock : _locks) n += lock.fd.isValid() ? 1 : 0;
    return n;
}

// Audio plays, or the listener wants it and it is on its way (connecting, buffering,
// waiting to reconnect). An interruption (the system going to sleep, say) holds playback
// until the listener comes back: nothing plays meanwhile.
void SleepInhibitor::_update() {
    FmBaseHandler* h = _handler;
    // During an interruption the player is silent and resumePending() is true, so the result is
    // false although wantPlaying still holds.
    const bool wanted = h && (h->player()->playing() || (h->wantPlaying && !h->resumePending()));
    if (wanted == _wanted) return;
    _wanted = wanted;
    if (!wanted) {
        _release();
        return;
    }
    for (Lock& lock : _locks) _take(lock);
}

void SleepInhibitor::_take(Lock& lock) {
    // Covers a quick stop and restart: the first call is still unanswered, no second one is sent,
    // and its reply serves the new playback.
    if (lock.fd.isValid() || lock.pending) return;
    if (!_bus.isConnected()) {
        // One flag serves both locks and both kinds of failure, so at most one such message is
        // logged in this object's life.
        if (!std::exchange(_warned, true))
            qCInfo(lcAudio) << "sleep inhibitor: no system bus, the system may sleep while "
                               "the radio plays";
        return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kLogind, kPath, kManager, QStringLiteral("Inhibit"));
    call << lock.what << QStringLiteral("Olvani FM") << QStringLiteral("Radio läuft") << lock.mode;
    lock.pending = true;
    auto* watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    // The callback carries the name and looks the lock up again, so it holds no reference into the
    // vector.
    const QString what = lock.what;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, what](auto* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        for (Lock& lock : _locks) {
            if (lock.what != what) continue;
            // Cleared before any of the returns below, so that a refused or late lock can be
            // requested again when playback next starts.
            lock.pending = false;
            if (reply.isError()) {
                if (!std::exchange(_warned, true))
                    qCWarning(lcAudio).noquote() << "sleep inhibitor: logind refused the" << what
                                                 << "lock:" << reply.error().message();
                return;
            }
            // Playback stopped while logind answered: the lock closes with the reply.
            if (!_wanted) return;
            lock.fd = reply.value();
            qCInfo(lcAudio).noquote() << "sleep inhibitor: holding the" << what << "lock";
            // Sent per lock: with both granted, listeners see 1 and then 2.
            emit heldChanged(held());
            return;
        }
    });
}

// Closing the descriptor is what ends a logind lock.
void SleepInhibitor::_release() {
    bool released = false;
    for (Lock& lock : _locks) {
        if (!lock.fd.isValid()) continue;
        lock.fd = QDBusUnixFileDescriptor();
        released = true;
    }
    // If playback stops while the calls are still unanswered, nothing was held and no change is
    // reported.
    if (!released) return;
    qCInfo(lcAudio) << "sleep inhibitor: released";
    emit heldChanged(0);
}

}  // namespace olvani
