// The now-playing sheet's state and the trend table's model. The sheet shows
// the radio session's selected station in full and owns no playback:
// play/pause, stop, volume and the hidden tuner are the commands of the mini
// player that opened it. It maps the player's state plainly (without the
// listener's intent), so it may show the play icon while the bar shows that it
// connects: a mapping of its own by design, beside the session's PlayState. Its
// volume is the session's; the sheet keeps only its own memory for unmuting.
#pragma once

#include "core/now_playing.h"
#include "session/play_state.h"
#include "session/radio_session.h"
#include "ui/radio/mini_player_bar_state.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>

namespace olvani {

// The small chips under the track: what each one shows.
namespace SheetChips {
Q_NAMESPACE
QML_NAMED_ELEMENT(SheetChip)
enum class SheetChip { Listeners, Bitrate, Samplerate, Stereo, Peak };
Q_ENUM_NS(SheetChip)
}  // namespace SheetChips
using SheetChips::SheetChip;

class NowPlayingSheetState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The mini player that opened the sheet: its commands are the sheet's.
    Q_PROPERTY(olvani::MiniPlayerBarState* bar READ bar WRITE setBar NOTIFY barChanged)
    // The bar's state when it opened the sheet; shown until the player's first event.
    Q_PROPERTY(olvani::PlayState initialPlayState READ initialPlayState WRITE setInitialPlayState
                   NOTIFY initialPlayStateChanged)
    Q_PROPERTY(olvani::PlayState playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playStateChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY playStateChanged)

    Q_PROPERTY(bool hasStation READ hasStation NOTIFY viewChanged)
    Q_PROPERTY(QString stationId READ stationId NOTIFY viewChanged)
    Q_PROPERTY(QString name READ name NOTIFY viewChanged)
    Q_PROPERTY(QString genre READ genre NOTIFY viewChanged)
    Q_PROPERTY(bool favourite READ favourite NOTIFY viewChanged)
    Q_PROPERTY(NowPlayingKind nowPlayingKind READ nowPlayingKind NOTIFY viewChanged)
    // The connecting text, the tagline, or the track.
    Q_PROPERTY(QString nowPlaying READ nowPlaying NOTIFY viewChanged)
    // Under the track: its stream format, "Live-Stream" without one.
    Q_PROPERTY(QString format READ format NOTIFY viewChanged)
    // [{kind: SheetChip, text}]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY viewChanged)
    // Listener counts, oldest first; the trend panel is hidden while empty.
    Q_PROPERTY(QList<qreal> trend READ trend NOTIFY viewChanged)
    // The newest three tracks: [{label, shareText, artist, title}].
    Q_PROPERTY(QVariantList history READ history NOTIFY viewChanged)

    Q_PROPERTY(double volume READ volume NOTIFY volumeChanged)
    Q_PROPERTY(QString volumeLabel READ volumeLabel NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY volumeChanged)
public:
    enum class NowPlayingKind { Connecting, Tagline, Track };
    Q_ENUM(NowPlayingKind)

    static const QString connectingText;
    static const QString liveStreamText;

    explicit NowPlayingSheetState(QObject* parent = nullptr);
    ~NowPlayingSheetState() override;

    LiveRadioService* service() const { return _session ? _session->service() : nullptr; }
    MiniPlayerBarState* bar() const { return _bar; }
    void setBar(MiniPlayerBarState* bar);
    PlayState initialPlayState() const { return _initialPlayState; }
    void setInitialPlayState(PlayState state);

    PlayState playState() const { return _playState; }
    bool playing() const { return _playState == PlayState::playing; }
    bool buffering() const { return _playState == PlayState::buffering; }

    bool hasStation() const { return _station().has_value(); }
    QString stationId() const;
    QString name() const;
    QString genre() const;
    bool favourite() const;
    NowPlayingKind nowPlayingKind() const;
    QString nowPlaying() const;
    QString format() const;
    QVariantList chips() const;
    QList<qreal> trend() const;
    QVariantList history() const;

    double volume() const;
    QString volumeLabel() const { return olvani::volumeLabel(volume()); }
    bool muted() const { return volume() <= 0; }

    // The sheet's own mapping: the player's state alone, not the listener's intent.
    static PlayState mapPlayerState(const PlayerState& state) { return toPlayState(state, false); }

    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void stop();
    // The slider.
    Q_INVOKABLE void setVolume(double volume);
    // The sheet's mute (no haptic feedback): remembers the volume, or restores
    // the one this sheet remembered (1.0 when it never muted).
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleFavourite();
    Q_INVOKABLE void copyTrack(const QString& shareText);
    // The disc was held: the bar opens the hidden tuner.
    Q_INVOKABLE void openTuner();
    // The trend panel: asks the view to open the trend table with this moment's samples.
    Q_INVOKABLE void openTrendTable();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void barChanged();
    void initialPlayStateChanged();
    void playStateChanged();
    void viewChanged();
    void volumeChanged();
    // `samples` is the station's trend (QList<ListenerSample>, oldest first).
    void trendTableRequested(const QVariant& samples);

private:
    void _onServiceChanged();
    void _onPlayerState(const PlayerState& state);
    // The session's selected station.
    std::optional<Station> _station() const;
    std::optional<LiveStatus> _status() const;
    QString _reconnectLine() const;

    QPointer<RadioSession> _session;
    QPointer<MiniPlayerBarState> _bar;
    PlayState _initialPlayState = PlayState::idle;
    PlayState _playState = PlayState::idle;
    SheetVolume _volume{1.0};
    QMetaObject::Connection _playerSub;
    QMetaObject::Connection _volumeSub;
};

// The rows of the trend table, newest first, for a station's samples.
class TrendTableModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // QList<ListenerSample>, oldest first (as the sheet hands it over).
    Q_PROPERTY(QVariant samples READ samples WRITE setSamples NOTIFY samplesChanged)
    // "Min 3 · Max 10 · Ø 6"
    Q_PROPERTY(QString summary READ summary NOTIFY samplesChanged)
    Q_PROPERTY(int count READ count NOTIFY samplesChanged)
public:
    enum Role {
        TimeRole = Qt::UserRole + 1,  ///< "21:30:05", the sample's local time.
        ListenersRole,                ///< The listener count.
        FractionRole,                 ///< Width of the bar, 0.06..1 of the area.
        ShadedRole,                   ///< Every other row, starting with the newest.
    };

    explicit TrendTableModel(QObject* parent = nullptr);

    QVariant samples() const { return QVariant::fromValue(_samples); }
    void setSamples(const QVariant& samples);
    QString summary() const { return _table.summary; }
    int count() const { return int(_table.rows.size()); }
    const TrendTable& table() const { return _table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void samplesChanged();

private:
    QList<ListenerSample> _samples;
    TrendTable _table;
};

}  // namespace olvani
