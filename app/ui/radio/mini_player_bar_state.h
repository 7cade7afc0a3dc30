// The mini player's state: the selected station and what is on air, mute and
// play/pause. Its commands, which the now-playing sheet and the hidden tuner use
// too, go to the radio session. The volume it shows is the session's (the
// player's), so every bar and the desktop's media controls agree; a bar keeps
// only the volume to restore when it unmutes.
#pragma once

#include "core/tuner.h"
#include "ui/radio/radio_view_state.h"

#include <QVariant>

namespace olvani {

class MiniPlayerBarState : public RadioViewState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasStation READ hasStation NOTIFY viewChanged)
    Q_PROPERTY(QString stationId READ stationId NOTIFY viewChanged)
    Q_PROPERTY(QString line1 READ line1 NOTIFY viewChanged)
    Q_PROPERTY(QString line2 READ line2 NOTIFY viewChanged)
    // Waiting out a reconnect's back-off: nothing loads, so nothing spins.
    Q_PROPERTY(bool reconnectWaiting READ reconnectWaiting NOTIFY viewChanged)
    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(double lastVolume READ lastVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY volumeChanged)
    Q_PROPERTY(VolumeLevel volumeLevel READ volumeLevel NOTIFY volumeChanged)
public:
    // The speaker the mute button shows: muted at 0, loud from 0.5, quiet below.
    enum class VolumeLevel { Muted, Quiet, Loud };
    Q_ENUM(VolumeLevel)

    static const QString pickStationText;

    explicit MiniPlayerBarState(QObject* parent = nullptr);

    // The station the bar acts on: the session's selected one.
    std::optional<Station> barStation() const { return current(); }
    bool hasStation() const { return barStation().has_value(); }
    QString stationId() const;
    QString line1() const;
    QString line2() const;
    bool reconnectWaiting() const;
    double volume() const;
    double lastVolume() const { return _lastVolume; }
    bool muted() const { return volume() <= 0; }
    VolumeLevel volumeLevel() const;

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void playStationById(const QString& id, bool withHaptic = true);
    Q_INVOKABLE void toggleVolume();
    // The now-playing sheet's stop button and volume slider.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void setVolume(double volume);
    // A tap on the bar: asks for the now-playing sheet when there is a station.
    Q_INVOKABLE void openNowPlaying();
    // The sheet's disc was held: asks for the hidden tuner with this moment's stations.
    Q_INVOKABLE void openSecretTuner();
    // One tuner entry per station of the service, in its order.
    QList<TunerStation> buildTunerStations() const;

signals:
    void volumeChanged();
    void nowPlayingRequested();
    // `stations` is a QList<TunerStation>; tuning in plays through playStationById(id, false).
    void secretTunerRequested(const QVariant& stations);

protected:
    void initState() override;

private:
    double _lastVolume = 1.0;
};

}  // namespace olvani
