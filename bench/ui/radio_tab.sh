#!/usr/bin/env bash
# Radio-tab figures under Xvfb with the software renderer, window 1280x800, the
# local network up and a station playing: launch to the first frame with
# station cards, CPU share over 20 s, peak RSS.
# Usage: bench/ui/radio_tab.sh [build dir] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"
BUILD=$(cd "${1:-$BUILD_DIR}" && pwd)
SECONDS_WINDOW=${2:-20}

RUNTIME=$(make_runtime_dir)
cleanup() {
  stop_network
  stop_runtime "$RUNTIME"
  rm -rf "$RUNTIME"
}
trap cleanup EXIT

cmake --build "$BUILD" --target bench_radio_tab olvani-network-all >/dev/null

unset DISPLAY WAYLAND_DISPLAY
ensure_display "$RUNTIME"
ensure_sound_server "$RUNTIME"
ensure_session_bus "$RUNTIME"

start_network "$BUILD" "$RUNTIME" "$RUNTIME/network.log"

export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
"$BUILD/bench/ui/bench_radio_tab" "$SECONDS_WINDOW"
