// The root view's state: after a start-up without the background audio
// service it hides the notice "Hintergrund-Modus nicht verfügbar" 6 s after
// it was created. It also answers the native side's notification-permission
// report: when notifications are off it explains once, in a dialog, why they
// matter and offers to open the desktop's notification settings.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariant>

#include <chrono>

namespace olvani {

class OlvaniFMAppState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The notification-recovery dialog is shown.
    Q_PROPERTY(bool recoveryDialogOpen READ recoveryDialogOpen NOTIFY recoveryDialogOpenChanged)
public:
    explicit OlvaniFMAppState(QObject* parent = nullptr);
    ~OlvaniFMAppState() override;

    // How long the notice stays after the root state initialised (tests shorten it).
    static std::chrono::milliseconds noticeDuration;
    // The pause between a report of notifications being off and the dialog.
    static constexpr std::chrono::milliseconds recoveryDelay{1000};

    void classBegin() override {}
    void componentComplete() override { initState(); }

    bool recoveryDialogOpen() const { return _recoveryDialogOpen; }
    // "Später", Escape or a tap outside the dialog: closes it.
    Q_INVOKABLE void recoveryLater();
    // "Aktivieren": closes the dialog, then asks the native side for the settings.
    Q_INVOKABLE void recoveryActivate();

signals:
    void recoveryDialogOpenChanged();

private:
    void initState();
    void dispose();
    void _configureNotificationResultChannel();
    void _onNotificationPermissionResult(const QVariant& allowed);
    void _maybeShowNotificationRecovery();
    void _showNotificationRecoveryDialog();
    void _setRecoveryDialogOpen(bool open);

    QTimer _noticeTimer;
    // Runs the 1-second wait; it dies with this state, so a disposed root view shows nothing.
    QTimer _recoveryTimer;
    bool _mounted = false;
    bool _recoveryDialogOpen = false;
};

}  // namespace olvani
