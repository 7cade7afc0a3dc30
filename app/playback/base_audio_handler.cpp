/*
 * Keeps the latest playback state and media item and passes changes on as Qt signals. Subclasses
 * publish; subscribers get the stored value synchronously, then each later one until their context
 * object is destroyed.
 */
#include "playback/base_audio_handler.h"

namespace olvani {

BaseAudioHandler::BaseAudioHandler(QObject* parent) : QObject(parent) {}

QMetaObject::Connection BaseAudioHandler::subscribePlaybackState(
    QObject* context, std::function<void(const PlaybackState&)> listener) {
    listener(_playbackState);
    return connect(this, &BaseAudioHandler::playbackStateChanged, context, std::move(listener));
}

QMetaObject::Connection BaseAudioHandler::subscribeMediaItem(
    QObject* context, std::function<void(const std::optional<MediaItem>&)> listener) {
    listener(_mediaItem);
    // The signal carries a plain item, the listener takes an optional; only the first call can
    // pass an empty one.
    return connect(this, &BaseAudioHandler::mediaItemChanged, context,
                   [listener = std::move(listener)](const MediaItem& item) { listener(item); });
}

QFuture<void> BaseAudioHandler::play() {
    return QtFuture::makeReadyFuture();
}

QFuture<void> BaseAudioHandler::pause() {
    return QtFuture::makeReadyFuture();
}

QFuture<void> BaseAudioHandler::stop() {
    // Works on a copy so that every field except the processing state, including playing, is
    // republished unchanged.
    PlaybackState state = _playbackState;
    state.processingState = ProcessingState::idle;
    publishPlaybackState(state);
    return QtFuture::makeReadyFuture();
}

void BaseAudioHandler::publishPlaybackState(const PlaybackState& state) {
    // Stored before emitting, so a slot that calls playbackState() reads the new value.
    _playbackState = state;
    emit playbackStateChanged(_playbackState);
}

void BaseAudioHandler::publishMediaItem(const MediaItem& item) {
    _mediaItem = item;
    emit mediaItemChanged(item);
}

}  // namespace olvani
