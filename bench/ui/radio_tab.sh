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
  if [ -n "${NETWORK_PID:-}" ]; then
    kill -TERM "$NETWORK_PID" 2>/dev/null || true
    wait "$NETWORK_PID" 2>/dev/null || true
  fi
  stop_runtime "$RUNTIME"
  rm -rf "$RUNTIME"
}
trap cleanup EXIT

cmake --build "$BUILD" --target bench_radio_tab olvani-network-all >/dev/null

# The network listens where this build's constants point.
port_of() { grep "^$1:" "$BUILD/CMakeCache.txt" | sed -E 's#.*:([0-9]+)/?$#\1#'; }
API_PORT=$(port_of OLVANI_API_BASE_URL)
STREAM_PORT=$(port_of OLVANI_STREAM_BASE_URL)
ICECAST_PORT=$((STREAM_PORT + 1))

unset DISPLAY WAYLAND_DISPLAY
ensure_display "$RUNTIME"
ensure_sound_server "$RUNTIME"
ensure_session_bus "$RUNTIME"

"$ROOT/network/olvani-network" --build-dir "$BUILD" --api-port "$API_PORT" \
  --stream-port "$STREAM_PORT" --icecast-port "$ICECAST_PORT" \
  --ready-file "$RUNTIME/network.ready" >"$RUNTIME/network.log" 2>&1 &
NETWORK_PID=$!
for _ in $(seq 600); do
  [ -f "$RUNTIME/network.ready" ] && break
  kill -0 "$NETWORK_PID" 2>/dev/null || { cat "$RUNTIME/network.log" >&2; exit 1; }
  sleep 0.1
done
[ -f "$RUNTIME/network.ready" ] || { log "the local network did not get ready"; exit 1; }

export QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
"$BUILD/bench/ui/bench_radio_tab" "$SECONDS_WINDOW"
