// How playback stands, as the audio handler publishes it to the desktop's media
// controls: the controls on offer, the processing state and the position.
#pragma once

#include "playback/audio_player.h"

#include <QList>
#include <QString>

#include <chrono>

namespace olvani {

enum class MediaAction { play, pause, stop };

// A control button of the media controls, with its standard icon name.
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
    ProcessingState processingState = ProcessingState::idle;
    bool playing = false;
    std::chrono::milliseconds updatePosition{0};
    std::chrono::milliseconds bufferedPosition{0};
    double speed = 1.0;

    bool operator==(const PlaybackState&) const = default;
};

}  // namespace olvani
