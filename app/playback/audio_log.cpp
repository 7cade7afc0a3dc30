/*
 * Gives lcAudio its single definition, filterable at run time as olvani.audio.
 */
#include "playback/audio_log.h"

namespace olvani {
Q_LOGGING_CATEGORY(lcAudio, "olvani.audio")
}  // namespace olvani
