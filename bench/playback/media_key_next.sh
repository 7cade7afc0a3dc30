#!/usr/bin/env bash
# Runs the media-key benchmark (media_key_next.cpp, in process: the shell, MPRIS and the
# audio handler without a window) on a D-Bus session bus of its own, with a PulseAudio null
# sink when no sound server runs. It stands beside the figure on the user's path, never in its
# place: bench/app/user_path.sh --only next measures playerctl next against the app as
# scripts/run starts it, with Icecast's floor in it.
# Usage: bench/playback/media_key_next.sh [build dir] [runs]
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
cmake --build "$BUILD" --target bench_media_key_next >/dev/null
exec dbus-run-session -- env QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
  GSETTINGS_BACKEND=memory "$BUILD/bench/playback/bench_media_key_next" "${2:-11}"
