#!/usr/bin/env bash
# Runs the click-to-sound benchmark, with a PulseAudio null sink when no sound
# server runs. Usage: bench/playback/click_to_sound.sh <build dir> [runs]
# BENCH_TARGET names another playback benchmark to run the same way (media_key_next.sh).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"
BUILD=${1:-$BUILD_DIR}
RUNTIME=$(make_runtime_dir)
trap 'stop_runtime "$RUNTIME"; rm -rf "$RUNTIME"' EXIT
# A PulseAudio of our own keeps its pid file apart from other sound servers on the machine.
if ! pactl info >/dev/null 2>&1; then
  export PULSE_RUNTIME_PATH="$RUNTIME/pulse-runtime"
  mkdir -p "$PULSE_RUNTIME_PATH"
fi
ensure_sound_server "$RUNTIME"
TARGET=${BENCH_TARGET:-bench_click_to_sound}
cmake --build "$BUILD" --target "$TARGET" >/dev/null
"$BUILD/bench/playback/$TARGET" "${2:-11}"
