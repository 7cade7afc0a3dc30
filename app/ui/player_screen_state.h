// The radio tab's state: starts the service, maps the player's state, and
// computes everything the tab shows (header, banner, section head, station
// cards, schedule and history blocks).
#pragma once

#include "ui/radio_view_state.h"
#include "ui/station_card_model.h"

#include <QColor>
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
    // "loading", "error" or "grid".
    Q_PROPERTY(QString stationArea READ stationArea NOTIFY viewChanged)
    Q_PROPERTY(QVariant currentShow READ currentShow NOTIFY viewChanged)
    Q_PROPERTY(QVariant nextShow READ nextShow NOTIFY viewChanged)
    Q_PROPERTY(QVariantList history READ history NOTIFY viewChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(bool retrying READ retrying NOTIFY refreshingChanged)
    Q_PROPERTY(bool showAudioStatus READ showAudioStatus NOTIFY viewChanged)
    Q_PROPERTY(bool audioServiceReady READ audioServiceReady NOTIFY viewChanged)
    Q_PROPERTY(QString audioStatusText READ audioStatusText NOTIFY viewChanged)
    Q_PROPERTY(QColor audioStatusColor READ audioStatusColor NOTIFY viewChanged)
public:
    explicit PlayerScreenState(QObject* parent = nullptr);

    StationCardModel* cards() const { return _cards; }
    QString headerBadgeText() const;
    QString liveCountText() const { return _liveCountText; }
    QString stationArea() const { return _stationArea; }
    QVariant currentShow() const { return _currentShow; }
    QVariant nextShow() const { return _nextShow; }
    QVariantList history() const { return _history; }
    bool refreshing() const { return _refreshing; }
    bool retrying() const { return _retrying; }
    bool showAudioStatus() const { return _showStatus; }
    bool audioServiceReady() const { return _serviceReady; }
    QString audioStatusText() const { return _statusText; }
    QColor audioStatusColor() const { return _statusColor; }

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
    Q_INVOKABLE void copyTrack(const QString& shareText);

    // One card's row for `station` (exposed for tests through the model).
    QVariantMap _buildStationCard(const Station& station) const;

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
    QString _stationArea = QStringLiteral("loading");
    QVariant _currentShow;
    QVariant _nextShow;
    QVariantList _history;
    bool _refreshing = false;
    bool _retrying = false;
    bool _showStatus = false;
    bool _serviceReady = false;
    QString _statusText;
    QColor _statusColor;
};

}  // namespace olvani
