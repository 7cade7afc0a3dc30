#!/usr/bin/env bash
# Weather-tab figures on the user's path: the app under Xvfb started as the runner starts
# it (no renderer override), the local network up, real X input from xdotool.
#  - Ctrl+3 to the first frame with the dotted map and its city dots;
#  - a click on Berlin (the pointer already in place) to the first frame of Berlin's screen
#    with its dots; where Berlin's own dot covers the state, the click is the second one
#    beside the dot (the first selects the city; the output says so);
#  - CPU share of one core with the weather tab open and idle (first run only).
# Times start just before xdotool runs, so its own start-up counts against the app.
# Usage: bench/ui/weather_tab.sh [build dir] [idle seconds] [runs]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"
BUILD=$(cd "${1:-$BUILD_DIR}" && pwd)
IDLE=${2:-20}
RUNS=${3:-3}

RUNTIME=$(make_runtime_dir)
APP_PID=
trap 'end_session "$RUNTIME"' EXIT

cmake --build "$BUILD" --target bench_weather_tab olvani-network-all >/dev/null

unset DISPLAY WAYLAND_DISPLAY
ensure_display "$RUNTIME"
ensure_sound_server "$RUNTIME"
ensure_session_bus "$RUNTIME"
start_network "$BUILD" "$RUNTIME" "$RUNTIME/network.log"
export XDG_CONFIG_HOME="$RUNTIME/config"

# Prints the first line of file $1 that starts with $2, waiting up to $3 seconds.
wait_line() {
  local i
  for i in $(seq $(($3 * 20))); do
    grep -m1 "^$2" "$1" && return 0
    sleep 0.05
  done
  echo "no '$2' from the app within $3 s; it said:" >&2
  cat "$1" >&2
  return 1
}
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", 1000 * (b - a) }'; }

for run in $(seq "$RUNS"); do
  out="$RUNTIME/app-$run.out"
  mkfifo "$RUNTIME/in-$run"
  "$BUILD/bench/ui/bench_weather_tab" "$IDLE" <"$RUNTIME/in-$run" >"$out" 2>"$RUNTIME/app-$run.log" &
  APP_PID=$!
  exec 3>"$RUNTIME/in-$run"
  wait_line "$out" ready 60 >/dev/null
  wid=$(xdotool search --sync --onlyvisible --pid "$APP_PID" | head -1)
  xdotool windowfocus --sync "$wid"
  xdotool mousemove 5 5
  sleep 0.5

  t0=$(date +%s.%N)
  xdotool key ctrl+3
  t1=$(wait_line "$out" weather-frame 10 | cut -d' ' -f2)
  read -r _ x y < <(wait_line "$out" berlin-point 10)
  presses=$(grep -m1 '^berlin-presses' "$out" | cut -d' ' -f2)
  xdotool mousemove "$x" "$y"
  sleep 0.5
  if [ "$presses" = 2 ]; then
    xdotool click 1
    read -r _ x y < <(wait_line "$out" berlin-point2 10)
    xdotool mousemove "$x" "$y"
    sleep 0.5
  fi
  t2=$(date +%s.%N)
  xdotool click 1
  t3=$(wait_line "$out" berlin-frame 20 | cut -d' ' -f2)
  echo "run $run: Ctrl+3 to the dotted map: $(ms "$t0" "$t1") ms;" \
    "click $presses of $presses on Berlin to its screen with dots: $(ms "$t2" "$t3") ms"

  sleep 1
  xdotool key Escape
  if [ "$run" = 1 ]; then
    sleep 2
    echo idle >&3
    cpu=$(wait_line "$out" cpu $((IDLE + 15)) | cut -d' ' -f2)
    echo "CPU of one core, weather tab open and idle for $IDLE s: $cpu %"
  fi
  exec 3>&-
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=
done
