#!/usr/bin/env bash
# Every figure of the app on the user's path, in one table: the app started as scripts/run
# starts it (no renderer or platform override), a window of 1280x800, real X input, sound heard
# at the sound server's monitor, mpv and a raw socket measured beside it in the same run.
#
#   bench/app/user_path.sh [--build-dir DIR] [--runs N] [--rounds N] [--window SECONDS]
#                          [--configs default,gl] [--cores 2,all] [--baseline BINARY]
#                          [--only launch,idle,click,playing,minimised,next,requests,sheet,tuner,
#                                  cores]
#                          [--cpu-monitor-latency MS] [--verbose] [--keep-logs DIR]
#                          [--app BINARY]
#
# It brings its own desktop so that nothing of the user's session is touched: Xvfb at 1280x800
# with openbox as window manager (minimising needs one), a PulseAudio with a null sink, a
# session bus, and the local radio network on the ports the build's constants point at.
# The renderer configurations: "default" (what the app picks) and "gl" (QSG_RHI_BACKEND=opengl).
# --runs N: starts for the launch figure, floor samples, sheet rounds; --rounds N (default N of
# --runs): rounds of each figure from an action to sound, printed as median, p95 and maximum.
# --cores: the core sets of the CPU section (a count of cores through taskset, or "all");
# --baseline: another build measured beside the app on each core set (e.g. the build before a
# change).
# Sound is recorded in 5 ms fragments to time onsets; while a CPU figure with sound is taken the
# recording relaxes to MS (default 21: PipeWire's default quantum), since a 5 ms recorder makes
# the sound server wake every playing stream, the app's and mpv's alike, every 5 ms.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"

ARGS=()
KEEP_LOGS=
APP=
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) BUILD_DIR=${2:?}; shift 2 ;;
    --runs | --rounds | --cores | --baseline | --window | --configs | --only | --settle | --cpu-monitor-latency) ARGS+=("$1" "${2:?}"); shift 2 ;;
    --verbose) ARGS+=("$1"); shift ;;
    --keep-logs) KEEP_LOGS=${2:?}; shift 2 ;;
    # Another build of the app (same build constants), e.g. the one before a change.
    --app) APP=${2:?}; shift 2 ;;
    -h | --help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
# The app keeps its preferences (the favourite station) in this run's folder.
export XDG_CONFIG_HOME="$RUNTIME/config"

start_network "$BUILD_DIR" "$RUNTIME" "$RUNTIME/network.log"
api=$(grep '^OLVANI_API_BASE_URL:' "$BUILD_DIR/CMakeCache.txt" | sed -E 's#.*:([0-9]+)/?$#\1#')
stream=$(grep '^OLVANI_STREAM_BASE_URL:' "$BUILD_DIR/CMakeCache.txt" | sed -E 's#.*:([0-9]+)/?$#\1#')

echo "Olvani FM on the user's path: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)," \
  "display $DISPLAY 1280x800 (Xvfb, openbox), PulseAudio null sink"
/usr/bin/python3 "$ROOT/bench/app/user_path.py" --app "$APP" \
  --runtime "$RUNTIME" --data-dir "$ROOT/network/data" --api-port "$api" \
  --icecast-port "$((stream + 1))" "${ARGS[@]}"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
