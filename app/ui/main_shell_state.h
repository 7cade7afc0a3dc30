// The main shell's state: the visible tab, and status polling tied to the
// application lifecycle: polling goes on while the window is on screen, focused
// or not, and while audio plays in the background; it pauses in the background
// while nothing plays. The service and the playback commands are the radio
// session's.
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

namespace olvani {

class AppLifecycleListener;
class RadioSession;

class MainShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
public:
    explicit MainShellState(QObject* parent = nullptr);
    ~MainShellState() override;

    int tab() const { return _tab; }
    void setTab(int tab);

    // The navigation bar's tap: a selection click, then the tab (also the selected one).
    Q_INVOKABLE void onNavTap(int index);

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
    QPointer<RadioSession> _session;
    AppLifecycleListener* _lifecycleListener;
};

}  // namespace olvani
