/*
 * Drives two timed flows of the root view. On completion a running audio-status notice gets a
 * timer that clears it in AppGlobals. Separately, a permission report from the native side passes
 * through the channel handler, a one-second timer and a stored flag before the recovery dialog
 * opens. The handler and the stored-flag steps hold a QPointer, because their answers can arrive
 * after this object is gone.
 */
#include "ui/app_state.h"

#include "data/local_prefs.h"
#include "data/method_channel.h"
#include "ui/app_globals.h"
#include "ui/ui_log.h"

#include <QPointer>

namespace olvani {

namespace {

const QString kDialogShownKey = QStringLiteral("notifDialogShown");

// A channel error keeps its code in the log: code "denied" with message "no portal" gives "denied:
// no portal". Other exceptions have only what().
QString errorText(const std::exception& error) {
    if (const auto* call = dynamic_cast<const MethodCallError*>(&error))
        return call->code() + u": " + call->message();
    return QString::fromUtf8(error.what());
}

}  // namespace

std::chrono::milliseconds OlvaniFMAppState::noticeDuration{6000};

OlvaniFMAppState::OlvaniFMAppState(QObject* parent) : QObject(parent) {
    _noticeTimer.setSingleShot(true);
    // The timer dies with this state, so a disposed root view changes nothing.
    connect(&_noticeTimer, &QTimer::timeout, this,
            [] { AppGlobals::instance()->setShowAudioStatus(false); });
    _recoveryTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the dialog waits the full second.
    _recoveryTimer.setTimerType(Qt::PreciseTimer);
    _recoveryTimer.setInterval(recoveryDelay);
    connect(&_recoveryTimer, &QTimer::timeout, this, [this] {
        if (_mounted) _maybeShowNotificationRecovery();
    });
}

OlvaniFMAppState::~OlvaniFMAppState() {
    dispose();
}

// The notice flag is read once here, so the notice must be up before the root view completes for
// this timer to hide it. A test must likewise change noticeDuration earlier.
void OlvaniFMAppState::initState() {
    _mounted = true;
    _configureNotificationResultChannel();
    if (AppGlobals::instance()->showAudioStatus()) _noticeTimer.start(noticeDuration);
}

void OlvaniFMAppState::dispose() {
    _mounted = false;
    _recoveryTimer.stop();
    MethodChannel(MethodChannel::permissions).setMethodCallHandler({});
}

// The native side's calls: "onNotificationPermissionResult" with whether notifications are
// allowed. Every call is answered with none; other methods are ignored.
void OlvaniFMAppState::_configureNotificationResultChannel() {
    // A weak pointer, so a call that comes after the state's destruction is still answered but
    // does nothing.
    QPointer<OlvaniFMAppState> self(this);
    MethodChannel(MethodChannel::permissions)
        .setMethodCallHandler([self](const QString& method, const QVariant& argument) {
            if (method == u"onNotificationPermissionResult" && self)
                self->_onNotificationPermissionResult(argument);
            return MethodChannel::reply();
        });
}

// None counts as not allowed.
void OlvaniFMAppState::_onNotificationPermissionResult(const QVariant& allowed) {
    // Only a real bool true ends here; an integer 1 or the text "true" counts as not allowed, like
    // a missing value.
    if (allowed.typeId() == QMetaType::Bool && allowed.toBool()) return;
    if (!_mounted) return;
    qCInfo(lcUi) << "notifications are not allowed; the recovery dialog may follow in"
                 << recoveryDelay.count() << "ms";
    // Starting a running timer begins its wait again, so two reports within a second lead to one
    // timeout.
    _recoveryTimer.start();
}

// Shown at most once: the flag is stored before the dialog shows.
void OlvaniFMAppState::_maybeShowNotificationRecovery() {
    // Reads the flag, writes it, then opens the dialog, each step waiting for the one before.
    // unwrap() flattens the nested future, so the one onFailed below sees a failed read as well as
    // a failed write; in both cases no dialog opens.
    QPointer<OlvaniFMAppState> self(this);
    LocalPrefs::get(kDialogShownKey)
        .then(this,
              [self](OptText shown) {
                  if (shown == u"1") return QtFuture::makeReadyFuture();
                  return LocalPrefs::set(kDialogShownKey, QStringLiteral("1"))
                      .then(self.data(), [self] {
                          // The view may have gone while the flag was being written, so its state
                          // is checked again.
                          if (!self || !self->_mounted) return;
                          self->_showNotificationRecoveryDialog();
                      });
              })
        .unwrap()
        .onFailed([](const std::exception& error) {
            qCWarning(lcUi).noquote() << u"Notification recovery error: " + errorText(error);
        });
}

void OlvaniFMAppState::_showNotificationRecoveryDialog() {
    _setRecoveryDialogOpen(true);
}

// The stored flag remains, so a later report does not bring the dialog back.
void OlvaniFMAppState::recoveryLater() {
    _setRecoveryDialogOpen(false);
}

void OlvaniFMAppState::recoveryActivate() {
    _setRecoveryDialogOpen(false);
    MethodChannel(MethodChannel::permissions)
        .invokeMethod(QStringLiteral("openNotificationSettings"))
        .onFailed([](const std::exception& error) {
            qCWarning(lcUi).noquote() << u"Notification settings error: " + errorText(error);
            // onFailed must yield the future's own type; nobody uses this empty value.
            return QVariant();
        });
}

void OlvaniFMAppState::_setRecoveryDialogOpen(bool open) {
    if (_recoveryDialogOpen == open) return;
    _recoveryDialogOpen = open;
    emit recoveryDialogOpenChanged();
}

}  // namespace olvani
