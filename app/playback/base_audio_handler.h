// The base of an audio handler: the observable playback state and media item
// that the background audio service forwards to the desktop's media controls.
#pragma once

#include "core/live_data.h"
#include "playback/audio_player.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace olvani {

enum class MediaAction { play, pause, stop, playPause, seek, skipToNext, skipToPrevious };

// A control button of the media notification, with its standard icon name.
struct MediaControl {
    QString icon;
    QString label;
    MediaAction action = MediaAction::play;

    static MediaControl play();   // "Play"
    static MediaControl pause();  // "Pause"
    static MediaControl stop();   // "Stop"

    bool operator==(const MediaControl&) const = default;
};

struct PlaybackState {
    QList<MediaControl> controls;
    QList<MediaAction> systemActions;
    QList<int> compactActionIndices;  // controls shown in the collapsed notification
    ProcessingState processingState = ProcessingState::idle;
    bool playing = false;
    std::chrono::milliseconds updatePosition{0};
    std::chrono::milliseconds bufferedPosition{0};
    double speed = 1.0;

    bool operator==(const PlaybackState&) const = default;
};

struct MediaItem {
    QString id;
    QString title;
    OptText album;
    OptText artist;
    OptText genre;
    QUrl artUri;
    bool playable = true;
    bool isLive = true;

    bool operator==(const MediaItem&) const = default;
};

class BaseAudioHandler : public QObject {
    Q_OBJECT
public:
    explicit BaseAudioHandler(QObject* parent = nullptr);

    PlaybackState playbackState() const { return _playbackState; }
    std::optional<MediaItem> mediaItem() const { return _mediaItem; }

    // Both streams hand the current value to a new listener first.
    QMetaObject::Connection subscribePlaybackState(
        QObject* context, std::function<void(const PlaybackState&)> listener);
    QMetaObject::Connection subscribeMediaItem(
        QObject* context, std::function<void(const std::optional<MediaItem>&)> listener);

    // Default commands: play and pause do nothing; stop republishes the last
    // playback state as idle.
    virtual QFuture<void> play();
    virtual QFuture<void> pause();
    virtual QFuture<void> stop();

signals:
    void playbackStateChanged(const olvani::PlaybackState& state);
    void mediaItemChanged(const olvani::MediaItem& item);

protected:
    void publishPlaybackState(const PlaybackState& state);
    void publishMediaItem(const MediaItem& item);

private:
    PlaybackState _playbackState;
    std::optional<MediaItem> _mediaItem;
};

}  // namespace olvani
