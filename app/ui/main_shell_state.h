// The main shell's state: owns the session's one live-data service, the
// visible tab, and ties status polling to the application lifecycle: polling
// goes on while the window is on screen, focused or not, and while audio plays
// in the background; it pauses in the background while nothing plays. It also
// answers the desktop's requests for a station (Play before any station, Next,
// Previous), which the audio handler cannot answer without the station list.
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
    // Next (+1) or previous (-1) available station after the selected one, wrapping
    // around: asks the view to play it (playStationRequested).
    Q_INVOKABLE void stepStation(int direction);

    // The configuration new shells give their service (tests point it at a loopback server).
    static void setServiceConfig(std::optional<LiveRadioConfig> config);

signals:
    void tabChanged();
    // The view plays this station through its mini player, as a tap on its card would.
    void playStationRequested(const QString& id);

private:
    void _onForeground();
    void _onBackground();
    // In the background: polling runs exactly while something plays.
    void _applyBackgroundPolicy();
    bool _somethingPlays() const;
    void _answerHandler(FmBaseHandler* handler);

    int _tab = 0;
    bool _background = false;
    QPointer<FmBaseHandler> _watchedHandler;
    QPointer<FmBaseHandler> _answeredHandler;
    QMetaObject::Connection _playerWatch;
    LiveRadioService* _service;
    AppLifecycleListener* _lifecycleListener;
};

}  // namespace olvani
