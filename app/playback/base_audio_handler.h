// The base of an audio handler: the observable playback state and media item
// that the background audio service forwards to the desktop's media controls.
#pragma once

#include "playback/media_item.h"
#include "playback/playback_state.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace olvani {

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
