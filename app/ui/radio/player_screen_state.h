// The radio tab's state: starts the session's service and computes everything
// the tab shows (header, section head, station cards, schedule and history
// blocks). The audio-status banner binds to AppGlobals.
#pragma once

#include "ui/radio/radio_view_state.h"
#include "ui/radio/station_card_model.h"

#include <QVariant>

namespace olvani {

class PlayerScreenState : public RadioViewState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(olvani::StationCardModel* cards READ cards CONSTANT)
    Q_PROPERTY(bool headerLive READ playing NOTIFY viewChanged)
    Q_PROPERTY(QString headerBadgeText READ headerBadgeText NOTIFY viewChanged)
    // Empty until the first successful status poll, then "L/N live".
    Q_PROPERTY(QString liveCountText READ liveCountText NOTIFY viewChanged)
    Q_PROPERTY(StationArea stationArea READ stationArea NOTIFY viewChanged)
    // {show, line, key} of the show on air and of the next one; undefined when there is none.
    Q_PROPERTY(QVariant currentShow READ currentShow NOTIFY viewChanged)
    Q_PROPERTY(QVariant nextShow READ nextShow NOTIFY viewChanged)
    // The newest five tracks of the current station: {label, heard, shareText}.
    Q_PROPERTY(QVariantList history READ history NOTIFY viewChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY refreshingChanged)
public:
    // What the station area shows: a progress indicator, the error block or the grid.
    enum class StationArea { Loading, Error, Grid };
    Q_ENUM(StationArea)

    explicit PlayerScreenState(QObject* parent = nullptr);

    StationCardModel* cards() const { return _cards; }
    QString headerBadgeText() const;
    QString liveCountText() const { return _liveCountText; }
    StationArea stationArea() const { return _stationArea; }
    QVariant currentShow() const { return _currentShow; }
    QVariant nextShow() const { return _nextShow; }
    QVariantList history() const { return _history; }
    bool refreshing() const { return _refreshing; }
    bool retrying() const { return _retrying; }

    // Columns of the station grid for the width available to the list.
    Q_INVOKABLE static int columnsFor(double width);

    // A tap on a card (also on the card of the station already playing: it starts again).
    Q_INVOKABLE void playStationById(const QString& id);
    Q_INVOKABLE void toggleFavourite(const QString& id);
    // The header's refresh button.
    Q_INVOKABLE void refresh();
    // Pull-to-refresh: `refreshing` stays true until the refresh has finished.
    Q_INVOKABLE void pullRefresh();
    // The error block's button: loads the station list again, then refreshes.
    Q_INVOKABLE void retryStations();
    // A history tile's copy button.
    Q_INVOKABLE void copyTrack(const QString& shareText);

signals:
    void refreshingChanged();

protected:
    void initState() override;
    void _rebuild() override;

private:
    QVariant _buildSchedule(bool current) const;
    QVariantList _buildHistory() const;

    StationCardModel* _cards;
    QString _liveCountText;
    StationArea _stationArea = StationArea::Loading;
    QVariant _currentShow;
    QVariant _nextShow;
    QVariantList _history;
    bool _refreshing = false;
    bool _retrying = false;
};

}  // namespace olvani
