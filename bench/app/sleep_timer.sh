#!/usr/bin/env bash
# What a running sleep timer costs: the app started as scripts/run starts it (no renderer
# override) in a 1280x800 window under Xvfb with openbox, the local network up, Olvani Pop
# playing with the radio tab visible, input as real X events (xdotool). In one run it
# alternates N-second windows without a timer and with one (Ctrl+T, Return: the menu's first
# choice, 15 minutes, longer than the run; Ctrl+T, Shift+Tab, Return: "Aus"), and prints the
# app's CPU share of one core and its resident size at the end of each window.
# Usage: bench/app/sleep_timer.sh [build dir] [seconds] [rounds]
# With SHOTS=<folder>, saves the screen at each measured state (to check what was measured).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"
BUILD_DIR=$(cd "${1:-$BUILD_DIR}" && pwd)
WINDOW=${2:-20}
ROUNDS=${3:-2}

RUNTIME=$(make_runtime_dir)
trap 'end_session "$RUNTIME"' EXIT

build_app olvani-fm olvani-network-all >/dev/null
unset QT_QUICK_BACKEND QT_QPA_PLATFORM
start_private_desktop "$RUNTIME"
start_network "$BUILD_DIR" "$RUNTIME" "$RUNTIME/network.log"

export XDG_CONFIG_HOME="$RUNTIME/config" XDG_STATE_HOME="$RUNTIME/state" \
  XDG_DATA_HOME="$RUNTIME/data"
"$BUILD_DIR/runner/olvani-fm" >"$RUNTIME/app.log" 2>&1 &
APP_PID=$!

wid=$(app_window "$APP_PID" "$RUNTIME/app.log") || exit 1
xdotool windowsize --sync "$wid" 1280 800 windowmove --sync "$wid" 0 0
xdotool windowactivate --sync "$wid"
sleep 6  # start-up, stations and statuses

ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
rss() { awk '/^VmRSS:/ {printf "%.1f", $2 / 1024}' "/proc/$APP_PID/status"; }
hz=$(getconf CLK_TCK)
shot() {
  [ -n "${SHOTS:-}" ] || return 0
  gst-launch-1.0 -q ximagesrc display-name="$DISPLAY" num-buffers=1 ! videoconvert ! pngenc \
    ! filesink location="$SHOTS/$1.png" >/dev/null 2>&1 || log "no picture of $1"
}
measure() {  # label
  local t0 s0 t1 s1
  t0=$(ticks); s0=$(date +%s.%N)
  sleep "$WINDOW"
  t1=$(ticks); s1=$(date +%s.%N)
  awk -v l="$1" -v t="$((t1 - t0))" -v hz="$hz" -v s0="$s0" -v s1="$s1" -v rss="$(rss)" \
    'BEGIN { printf "%-28s %5.2f %% of one core (%.0f s), RSS %s MB\n", l, 100 * t / hz / (s1 - s0), s1 - s0, rss }'
}

echo "Olvani FM with and without a sleep timer: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
# Play the selected station: Space.
xdotool key space
sleep 4
for round in $(seq "$ROUNDS"); do
  shot "plain-$round"
  measure "playing, no timer:"
  xdotool key ctrl+t
  sleep 0.5
  xdotool key Return
  sleep 1
  [ "$(grep -c "sleep timer set" "$RUNTIME/app.log")" -ge "$round" ] ||
    { log "the timer did not start"; exit 1; }
  shot "timer-$round"
  measure "playing, timer running:"
  xdotool key ctrl+t
  sleep 0.5
  xdotool key shift+Tab Return
  sleep 1
  [ "$(grep -c "sleep timer cancelled" "$RUNTIME/app.log")" -ge "$round" ] ||
    { log "the timer was not switched off"; exit 1; }
done
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
