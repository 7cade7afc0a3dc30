// The playback state as the radio screens show it, and the mapping from the
// audio player's state to it.
#pragma once

#include "playback/audio_player.h"

#include <QString>

namespace olvani {

enum class PlayState { idle, buffering, playing, paused };

// While the listener wants playback, every non-playing state shows as connecting.
constexpr PlayState toPlayState(const PlayerState& state, bool wantPlaying) {
    if (state.playing) return PlayState::playing;
    switch (state.processingState) {
        case ProcessingState::loading:
        case ProcessingState::buffering:
            return PlayState::buffering;
        case ProcessingState::idle:
            return wantPlaying ? PlayState::buffering : PlayState::idle;
        case ProcessingState::ready:
        case ProcessingState::completed:
            return wantPlaying ? PlayState::buffering : PlayState::paused;
    }
    return PlayState::idle;
}

}  // namespace olvani
