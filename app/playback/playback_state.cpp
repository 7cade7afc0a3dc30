/*
 * Builds the ready-made play, pause and stop controls, each pairing a themed icon name with its
 * label and the action it triggers.
 */
#include "playback/playback_state.h"

namespace olvani {

MediaControl MediaControl::play() {
    return {QStringLiteral("media-playback-start"), QStringLiteral("Play"), MediaAction::play};
}

MediaControl MediaControl::pause() {
    return {QStringLiteral("media-playback-pause"), QStringLiteral("Pause"), MediaAction::pause};
}

MediaControl MediaControl::stop() {
    return {QStringLiteral("media-playback-stop"), QStringLiteral("Stop"), MediaAction::stop};
}

}  // namespace olvani
