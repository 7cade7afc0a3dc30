#!/usr/bin/env bash
# Hours of listening with faults at random (not a test): the app as scripts/run starts it
# plays a station of the local network while network/olvani-network-ctl breaks parts of it
# (source cut 2-60 s, Icecast restart, killed source, mount answering 404, a stalled stream,
# the API server down), the system sleeps and wakes, and stations are switched through
# MPRIS (playerctl next). Prints per fault when the part went down and came back, the silence
# heard and how long after the part was back the sound came back, and per minute the app's
# resident size and CPU share (beside mpv on a sink of its own) and MPRIS status against
# the sound heard at the sound server's monitor; a summary against the goals at the end.
#
#   bench/playback/soak.sh [--minutes N] [--seed N] [--long-cut SECONDS] [--network-change]
#                          [--gap-min S] [--gap-max S] [--build-dir DIR] [--app BINARY]
#                          [--keep-logs DIR]
#
# It brings its own desktop (Xvfb with openbox, PulseAudio with two null sinks, a session
# bus, a system bus with stand-ins for logind and NetworkManager) and its own local network
# on the ports the build's constants point at. A network change stops every stream while
# NetworkManager's stand-in says "offline"; with --network-change the loopback interface goes
# down and up instead: run that only in a network namespace of its own, with nothing else in it.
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
    --minutes | --seed | --long-cut | --gap-min | --gap-max) ARGS+=("$1" "${2:?}"); shift 2 ;;
    --network-change) ARGS+=("$1"); shift ;;
    --keep-logs) KEEP_LOGS=${2:?}; shift 2 ;;
    --app) APP=${2:?}; shift 2 ;;
    -h | --help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument $1" >&2; exit 64 ;;
  esac
done
BUILD_DIR=$(cd "$BUILD_DIR" 2>/dev/null && pwd) || { log "no build folder $BUILD_DIR"; exit 1; }
APP=${APP:-$BUILD_DIR/runner/olvani-fm}

install_missing
[ -n "${SOAK_NO_BUILD:-}" ] || build_app olvani-fm olvani-network-all >/dev/null

RUNTIME=$(make_runtime_dir)
NET_PID=
cleanup() {
  ip link set lo up 2>/dev/null || true
  if [ -n "$KEEP_LOGS" ]; then
    mkdir -p "$KEEP_LOGS"
    cp -r "$RUNTIME"/*.log "$RUNTIME"/soak.json "$RUNTIME/net/logs" "$KEEP_LOGS"/ 2>/dev/null || true
  fi
  if [ -n "$NET_PID" ]; then
    kill -TERM "$NET_PID" 2>/dev/null || true
    wait "$NET_PID" 2>/dev/null || true
  fi
  stop_runtime "$RUNTIME"
  rm -rf "$RUNTIME"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A desktop of its own, with a sink for the peer and a system bus of its own as well.
unset DBUS_SYSTEM_BUS_ADDRESS
start_private_desktop "$RUNTIME"
pactl load-module module-null-sink sink_name=olvani_peer >/dev/null
pactl set-default-sink olvani_null
out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SYSTEM_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
echo "$out" | sed -n 2p >"$RUNTIME/systembus.pid"
export XDG_CONFIG_HOME="$RUNTIME/config"
# The app's log lines carry the time, so that they can be laid beside the faults.
export QT_MESSAGE_PATTERN="%{time hh:mm:ss.zzz} %{category}: %{message}"

api=$(grep '^OLVANI_API_BASE_URL:' "$BUILD_DIR/CMakeCache.txt" | sed -E 's#.*:([0-9]+)/?$#\1#')
stream=$(grep '^OLVANI_STREAM_BASE_URL:' "$BUILD_DIR/CMakeCache.txt" | sed -E 's#.*:([0-9]+)/?$#\1#')
mkdir -p "$RUNTIME/net"
"$ROOT/network/olvani-network" --build-dir "$BUILD_DIR" --api-port "$api" --stream-port "$stream" \
  --icecast-port "$((stream + 1))" --runtime-dir "$RUNTIME/net" \
  --ready-file "$RUNTIME/network.ready" >"$RUNTIME/network.log" 2>&1 &
NET_PID=$!
for _ in $(seq 300); do [ -f "$RUNTIME/network.ready" ] && break; sleep 0.1; done
[ -f "$RUNTIME/network.ready" ] || { log "the local network did not start"; exit 1; }

echo "Olvani FM soak: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), display $DISPLAY" \
  "(Xvfb, openbox), PulseAudio null sinks (app: olvani_null, mpv: olvani_peer)"
/usr/bin/python3 "$ROOT/bench/playback/soak.py" --app "$APP" --runtime "$RUNTIME" \
  --net-runtime "$RUNTIME/net" --ctl "$ROOT/network/olvani-network-ctl" \
  --standins "$ROOT/bench/playback/standins.py" "${ARGS[@]}"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
