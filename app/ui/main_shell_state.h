// The main shell's state: owns the session's one live-data service, the
// visible tab, and ties status polling to the application lifecycle: polling
// goes on while the window is on screen, focused or not, and while audio plays
// in the background; it pauses in the background while nothing plays.
#pragma once

#include "data/live_radio_service.h"

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <optional>

namespace olvani {

class AppLifecycleListener;
class FmBaseHandler;

class MainShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(olvani::LiveRadioService* service READ service CONSTANT)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
public:
    explicit MainShellState(QObject* parent = nullptr);
    ~MainShellState() override;

    LiveRadioService* service() const { return _service; }
    int tab() const { return _tab; }
    void setTab(int tab);

    // The navigation bar's tap: a selection click, then the tab (also the selected one).
    Q_INVOKABLE void onNavTap(int index);

    // The configuration new shells give their service (tests point it at a loopback server).
    static void setServiceConfig(std::optional<LiveRadioConfig> config);

signals:
    void tabChanged();

private:
    void _onForeground();
    void _onBackground();
    // In the background: polling runs exactly while something plays.
    void _applyBackgroundPolicy();
    bool _somethingPlays() const;

    int _tab = 0;
    bool _background = false;
    QPointer<FmBaseHandler> _watchedHandler;
    QMetaObject::Connection _playerWatch;
    LiveRadioService* _service;
    AppLifecycleListener* _lifecycleListener;
};

}  // namespace olvani
