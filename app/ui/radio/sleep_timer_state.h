// The sleep timer's menu and its remaining time, as the mini player and the now-playing
// sheet show them: the choices for the selected station ("Bis Sendungsende" only while a
// show is on air), and the commands start, extend and cancel on the session's timer.
#pragma once

#include "session/sleep_timer.h"
#include "ui/radio/radio_view_state.h"

#include <QVariantList>

namespace olvani {

class SleepTimerState : public RadioViewState {
    Q_OBJECT
    QML_ELEMENT
    // [{minutes, label, detail}]: minutes 0 is "Bis Sendungsende", its detail the show and
    // its end ("Abendjazz · bis 22:00").
    Q_PROPERTY(QVariantList options READ options NOTIFY viewChanged)
    Q_PROPERTY(bool active READ active NOTIFY timerChanged)
    Q_PROPERTY(bool fading READ fading NOTIFY timerChanged)
    // "Schläft in 23 Min.", empty while no timer runs.
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY timerChanged)
public:
    explicit SleepTimerState(QObject* parent = nullptr);

    QVariantList options() const;
    bool active() const { return _timer && _timer->active(); }
    bool fading() const { return _timer && _timer->fading(); }
    QString remainingText() const { return _timer ? _timer->remainingText() : QString(); }

    // Starts the timer for one of the options (0: until the show on air ends).
    Q_INVOKABLE void choose(int minutes);
    Q_INVOKABLE void extend(int minutes = 15);
    Q_INVOKABLE void cancel();

signals:
    void timerChanged();

protected:
    void initState() override;

private:
    std::optional<ShowSlot> _onAir() const;

    QPointer<SleepTimer> _timer;
};

}  // namespace olvani
