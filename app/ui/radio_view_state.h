// What the radio tab's state and every mini player's state share: they follow
// the service and the audio player's state stream, map it to their own
// PlayState, pass the selected station's track to the audio handler, and
// start stations.
#pragma once

#include "core/live_data.h"
#include "data/live_radio_service.h"
#include "playback/fm_base_handler.h"
#include "ui/play_state.h"

#include <QtQml/qqmlregistration.h>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include <optional>

namespace olvani {

class RadioViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        olvani::LiveRadioService* service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY viewChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY viewChanged)
    Q_PROPERTY(olvani::PlayState playState READ playState NOTIFY viewChanged)
    // The station last started here, replaced by the selected one on every notification.
    Q_PROPERTY(QString currentId READ currentId NOTIFY viewChanged)
    QML_ANONYMOUS
public:
    static const QString notAvailableSuffix;

    explicit RadioViewState(QObject* parent = nullptr);
    ~RadioViewState() override;

    LiveRadioService* service() const { return _service; }
    void setService(LiveRadioService* service);

    PlayState playState() const { return _playState; }
    bool playing() const { return _playState == PlayState::playing; }
    bool buffering() const { return _playState == PlayState::buffering; }
    QString currentId() const { return _current ? _current->id : QString(); }
    const std::optional<Station>& current() const { return _current; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void serviceChanged();
    void viewChanged();

protected:
    // Runs once when the view is complete and has its service.
    virtual void initState();
    // Recomputes what the view shows; subclasses extend it and call the base.
    virtual void _rebuild();

    void _onServiceChanged();
    void _subscribeToPlayer();
    // Called with the handler just subscribed to (none when there is none).
    virtual void _onSubscribed(FmBaseHandler* handler);
    void _onPlayerState(const PlayerState& state);
    QFuture<void> _playStationById(const QString& id, bool withHaptic);
    void _setWantPlaying(bool want);
    bool _wantPlaying() const;
    void _setPlayState(PlayState state);
    void _toast(const QString& message);

    QPointer<LiveRadioService> _service;
    PlayState _playState = PlayState::idle;
    std::optional<Station> _current;
    QPointer<FmBaseHandler> _subscribedHandler;
    QMetaObject::Connection _playerSub;
    bool _complete = false;
    bool _initialised = false;

private:
    void _maybeInit();
};

}  // namespace olvani
