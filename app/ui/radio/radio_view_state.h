// What the radio tab's state and every mini player's state share: they follow
// the radio session (its PlayState, its selected station) and the service's
// notifications, and start stations through the session. What they show is
// derived from the session on every rebuild; they keep no copy of it.
#pragma once

#include "core/live_data.h"
#include "data/live_radio_service.h"
#include "session/play_state.h"
#include "session/radio_session.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>

#include <optional>

namespace olvani {

class RadioViewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool playing READ playing NOTIFY viewChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY viewChanged)
    Q_PROPERTY(olvani::PlayState playState READ playState NOTIFY viewChanged)
    // The station shown: the session's selected one.
    Q_PROPERTY(QString currentId READ currentId NOTIFY viewChanged)
    QML_ANONYMOUS
public:
    static const QString notAvailableSuffix;

    explicit RadioViewState(QObject* parent = nullptr);
    ~RadioViewState() override;

    RadioSession* session() const { return _session; }
    LiveRadioService* service() const { return _session ? _session->service() : nullptr; }

    PlayState playState() const { return _session ? _session->playState() : PlayState::idle; }
    bool playing() const { return playState() == PlayState::playing; }
    bool buffering() const { return playState() == PlayState::buffering; }
    std::optional<Station> current() const;
    QString currentId() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void viewChanged();

protected:
    // Runs once when the view is complete, with the process's radio session.
    virtual void initState();
    // Recomputes what the view shows; subclasses extend it and call the base.
    virtual void _rebuild();

    void _onServiceChanged();
    // Selects and plays the station through the session; a station that cannot be played
    // only toasts. True when it started.
    bool _playStationById(const QString& id, bool withHaptic);
    void _toast(const QString& message);

    QPointer<RadioSession> _session;
};

}  // namespace olvani
