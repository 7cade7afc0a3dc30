#!/usr/bin/env bash
# The app idle with its window shown: CPU share of one core and RSS over a window
# of N seconds, under Xvfb with the software renderer, the local network up and
# nothing playing.
# Usage: bench/app/idle.sh [build dir] [seconds]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"
BUILD_DIR=$(cd "${1:-$BUILD_DIR}" && pwd)
WINDOW=${2:-20}

RUNTIME=$(make_runtime_dir)
cleanup() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
  stop_network
  stop_runtime "$RUNTIME"
  rm -rf "$RUNTIME"
}
trap cleanup EXIT

build_app olvani-fm olvani-network-all >/dev/null
unset DISPLAY WAYLAND_DISPLAY
ensure_display "$RUNTIME"
ensure_sound_server "$RUNTIME"
ensure_session_bus "$RUNTIME"

start_network "$BUILD_DIR" "$RUNTIME" "$RUNTIME/network.log"

export QT_QUICK_BACKEND=software XDG_CONFIG_HOME="$RUNTIME/config"
"$BUILD_DIR/runner/olvani-fm" >"$RUNTIME/app.log" 2>&1 &
APP_PID=$!
sleep 5  # start-up, first polls

ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
s0=$(date +%s.%N)
sleep "$WINDOW"
t1=$(ticks)
s1=$(date +%s.%N)
rss=$(awk '/VmRSS/ {print $2}' "/proc/$APP_PID/status")
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$APP_PID/status")
awk -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$rss" -v hwm="$hwm" 'BEGIN {
  printf "idle window:   %.1f s\n", s1 - s0
  printf "CPU (1 core):  %.1f %%\n", 100 * t / hz / (s1 - s0)
  printf "RSS now:       %.1f MB\n", rss / 1024
  printf "RSS peak:      %.1f MB\n", hwm / 1024
}'
