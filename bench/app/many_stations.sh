#!/usr/bin/env bash
# The radio tab with a long station list, on the user's path: the app started as scripts/run
# starts it (no renderer override) in a 1280x800 window under openbox, against the local
# network serving each of the given station counts in turn (the default network's list and
# copies of its stations sharing their streams). For each count it prints the longest gap
# between frames (X DAMAGE events) at load and after Ctrl+R, the resident size after load,
# and the longest gap while the whole list scrolls down under real X wheel events.
#
#   bench/app/many_stations.sh [--build-dir DIR] [--counts 6,300] [--app BINARY]
#                              [--keep-logs DIR] [--notch SECONDS]
#
# 6 is the default network's own list; any larger count adds copies. --notch sets the time
# between two wheel notches while the list scrolls to its end (0.016 s; a fast hand on a
# wheel gives about 0.05 s).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"

COUNTS=6,300
KEEP_LOGS=
APP=
EXTRA=()
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) BUILD_DIR=${2:?}; shift 2 ;;
    --counts) COUNTS=${2:?}; shift 2 ;;
    --app) APP=${2:?}; shift 2 ;;
    --keep-logs) KEEP_LOGS=${2:?}; shift 2 ;;
    --notch) EXTRA+=(--notch "${2:?}"); shift 2 ;;
    -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument $1" >&2; exit 64 ;;
  esac
done
BUILD_DIR=$(cd "$BUILD_DIR" 2>/dev/null && pwd) || { log "no build folder $BUILD_DIR"; exit 1; }
APP=${APP:-$BUILD_DIR/runner/olvani-fm}

install_missing
build_app olvani-fm olvani-network-all >/dev/null

RUNTIME=$(make_runtime_dir)
cleanup() {
  [ -n "$KEEP_LOGS" ] && mkdir -p "$KEEP_LOGS" && cp "$RUNTIME"/*.log "$KEEP_LOGS"/ 2>/dev/null
  stop_network
  stop_runtime "$RUNTIME"
  rm -rf "$RUNTIME"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_private_desktop "$RUNTIME"

echo "Olvani FM with many stations: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)," \
  "display $DISPLAY 1280x800 (Xvfb, openbox)"
results=()
IFS=, read -ra counts <<<"$COUNTS"
for n in "${counts[@]}"; do
  # Each start with fresh preferences and window place.
  export XDG_CONFIG_HOME="$RUNTIME/config-$n" XDG_STATE_HOME="$RUNTIME/state-$n"
  start_network "$BUILD_DIR" "$RUNTIME" "$RUNTIME/network-$n.log" --stations "$n"
  /usr/bin/python3 "$ROOT/bench/app/many_stations.py" --app "$APP" --runtime "$RUNTIME" \
    --count "$n" --out "$RUNTIME/result-$n.json" "${EXTRA[@]}"
  results+=("$RUNTIME/result-$n.json")
  stop_network
  NETWORK_PID=
done
/usr/bin/python3 "$ROOT/bench/app/many_stations.py" --table "${results[@]}"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
