// The process-wide globals that start-up leaves behind: the audio-status notice
// and the services the view states use beside the radio session (song requests,
// weather, kept songs). They live in one observable object, so every view binds to the same
// values and sees each change when it happens. The one audio handler is the
// radio session's.
#pragma once

#include "data/kept_song_service.h"
#include "data/song_request_service.h"
#include "data/weather_service.h"
#include "session/radio_session.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace olvani {

class FmBaseHandler;

class AppGlobals : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // True when the background audio service (the desktop's media controls) started.
    Q_PROPERTY(bool audioServiceReady READ audioServiceReady NOTIFY audioServiceReadyChanged)
    // The notice "Hintergrund-Modus nicht verfügbar" exists only while this is true.
    Q_PROPERTY(bool showAudioStatus READ showAudioStatus NOTIFY showAudioStatusChanged)
    Q_PROPERTY(QString audioStatusText READ audioStatusText NOTIFY audioStatusChanged)
    Q_PROPERTY(QColor audioStatusColor READ audioStatusColor NOTIFY audioStatusChanged)
public:
    static AppGlobals* instance();
    static AppGlobals* create(QQmlEngine*, QJSEngine*);

    // Assigned by start-up before the first view exists (tests assign their own); the
    // view states that QML creates take them from here.
    SongRequestService* songRequests() const { return _songRequests; }
    void setSongRequests(SongRequestService* service) { _songRequests = service; }
    WeatherService* weather() const { return _weather; }
    void setWeather(WeatherService* service) { _weather = service; }
    // The kept songs ("Gemerkte Songs") behind every star and the list.
    KeptSongService* keptSongs() const { return _keptSongs; }
    void setKeptSongs(KeptSongService* service) { _keptSongs = service; }

    bool audioServiceReady() const { return _audioServiceReady; }
    void setAudioServiceReady(bool ready);
    bool showAudioStatus() const { return _showAudioStatus; }
    void setShowAudioStatus(bool show);
    QString audioStatusText() const { return _audioStatusText; }
    QColor audioStatusColor() const { return QColor::fromRgba(_audioStatusColor); }
    void setAudioStatus(const QString& text, quint32 argb);

signals:
    void audioServiceReadyChanged();
    void showAudioStatusChanged();
    void audioStatusChanged();

private:
    // Not default-constructible, so QML takes the one instance from create().
    explicit AppGlobals(QObject* parent) : QObject(parent) {}

    QPointer<SongRequestService> _songRequests;
    QPointer<WeatherService> _weather;
    QPointer<KeptSongService> _keptSongs;
    bool _audioServiceReady = false;
    bool _showAudioStatus = false;
    QString _audioStatusText;
    quint32 _audioStatusColor = 0xFFFF9800;
};

// The one audio handler of the process: the radio session's.
inline FmBaseHandler* audioHandler() {
    const RadioSession* session = RadioSession::instance();
    return session ? session->handler() : nullptr;
}

}  // namespace olvani
