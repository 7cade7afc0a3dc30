#!/usr/bin/env bash
# The now-playing sheet and the hidden tuner as the listener gets them: the app
# started as scripts/run starts it (no renderer override) in a 1280x800 window
# under Xvfb, the local network up, input as real X events (xdotool). Prints
# the app's CPU share of one core over N seconds while the sheet is open and
# playing, and while the tuner is open and idle on the ghost station.
# Usage: bench/ui/sheet_tuner.sh [build dir] [seconds]
# With SHOTS=<folder>, saves the screen at each measured state (to check what
# was measured).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"
BUILD_DIR=$(cd "${1:-$BUILD_DIR}" && pwd)
WINDOW=${2:-15}

RUNTIME=$(make_runtime_dir)
trap 'end_session "$RUNTIME"' EXIT

build_app olvani-fm olvani-network-all >/dev/null
unset DISPLAY WAYLAND_DISPLAY QT_QUICK_BACKEND QT_QPA_PLATFORM
ensure_display "$RUNTIME"
ensure_sound_server "$RUNTIME"
ensure_session_bus "$RUNTIME"
start_network "$BUILD_DIR" "$RUNTIME" "$RUNTIME/network.log"

export XDG_CONFIG_HOME="$RUNTIME/config"
"$BUILD_DIR/runner/olvani-fm" >"$RUNTIME/app.log" 2>&1 &
APP_PID=$!

wid=$(app_window "$APP_PID" "$RUNTIME/app.log") || exit 1
xdotool windowsize "$wid" 1280 800 windowmove "$wid" 0 0
# No window manager on Xvfb: give the window the keyboard as a desktop would.
xdotool windowfocus --sync "$wid"
sleep 6  # start-up, stations and statuses

ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
hz=$(getconf CLK_TCK)
shot() {
  [ -n "${SHOTS:-}" ] || return 0
  gst-launch-1.0 -q ximagesrc display-name="$DISPLAY" num-buffers=1 ! videoconvert ! pngenc \
    ! filesink location="$SHOTS/$1.png" >/dev/null 2>&1 || log "no picture of $1"
}
cpu() {  # label: the CPU share over the window
  local t0 s0 t1 s1
  t0=$(ticks); s0=$(date +%s.%N)
  sleep "$WINDOW"
  t1=$(ticks); s1=$(date +%s.%N)
  awk -v l="$1" -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" \
    'BEGIN { printf "%-34s %5.1f %% of one core (%.0f s)\n", l, 100 * t / hz / (s1 - s0), s1 - s0 }'
}

# Play the selected station (the mini player's play button), then tap the bar.
xdotool mousemove 1204 104 sleep 0.3 click 1
sleep 3
xdotool mousemove 300 104 sleep 0.3 click 1
sleep 2
shot sheet
cpu "sheet open, playing:"

# Hold the disc for 1.7 s: the tuner swings in. (y 230 lies on the disc whether
# or not the sheet shows its history of tracks yet.)
xdotool mousemove 640 230 sleep 0.3 mousedown 1 sleep 1.7 mouseup 1
sleep 1.5
# Keyboard to the ghost at 107.9 MHz (0.1 MHz a press).
xdotool key --delay 15 --repeat 250 Right  # clamps at 108.0, on the ghost
sleep 2
shot ghost
cpu "tuner open, idle on the ghost:"
