# Shared by the shell tests that start the real app (sourced after scripts/lib.sh): the local
# network on the build's ports with its logs kept, a private desktop (Xvfb, session bus,
# PulseAudio null sink), the app with private XDG folders, and clean-up. Expects TMP.
# shellcheck shell=bash
APP_PID=
NETWORK_PID=

session_fail() { echo "FAIL: $*" >&2; exit 1; }

# The network on the ports compiled into the build's program; logs in $TMP/rt/logs.
start_build_network() {
  local build=$1 api stream
  api=$(sed -n 's#^OLVANI_API_BASE_URL:[A-Z]*=.*:\([0-9]*\)/*$#\1#p' "$build/CMakeCache.txt")
  stream=$(sed -n 's#^OLVANI_STREAM_BASE_URL:[A-Z]*=.*:\([0-9]*\)/*$#\1#p' "$build/CMakeCache.txt")
  rm -f "$TMP/ready"
  "$ROOT/network/olvani-network" --build-dir "$build" --api-port "$api" --stream-port "$stream" \
    --icecast-port "$((stream + 1))" --runtime-dir "$TMP/rt" --ready-file "$TMP/ready" \
    >"$TMP/network.log" 2>&1 &
  NETWORK_PID=$!
  local _
  for _ in $(seq 600); do
    [ -f "$TMP/ready" ] && return 0
    kill -0 "$NETWORK_PID" 2>/dev/null || { cat "$TMP/network.log"; session_fail "the network did not start"; }
    sleep 0.1
  done
  session_fail "the network was not ready within 60 s"
}

# Whether the network's servers logged a line matching $1.
network_logged() { grep -rqs -- "$1" "$TMP/rt/logs"; }

start_desktop() {
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM QT_QUICK_BACKEND
  ensure_display "$TMP"
  ensure_session_bus "$TMP"
  ensure_sound_server "$TMP"
}

# Starts program $1 with private XDG folders and the given extra environment (NAME=value ...);
# its output goes to $TMP/app.log.
start_app() {
  local program=$1
  shift
  mkdir -p "$TMP/home/config" "$TMP/home/runtime"
  chmod 700 "$TMP/home/runtime"
  env XDG_CONFIG_HOME="$TMP/home/config" XDG_RUNTIME_DIR="$TMP/home/runtime" \
    GSETTINGS_BACKEND=memory QT_LOGGING_RULES='olvani.*.info=true' "$@" \
    "$program" >"$TMP/app.log" 2>&1 &
  APP_PID=$!
}

# Polls the command "$2..." every 0.2 s for at most $1 seconds; fails with the app's log
# tail when the app ended meanwhile.
wait_until() {
  local seconds=$1 _
  shift
  for _ in $(seq $((seconds * 5))); do
    "$@" && return 0
    if [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
      tail -30 "$TMP/app.log"
      session_fail "the app ended"
    fi
    sleep 0.2
  done
  return 1
}

stop_session() {
  set +e
  if [ -n "$APP_PID" ]; then kill "$APP_PID" 2>/dev/null; wait "$APP_PID" 2>/dev/null; fi
  APP_PID=
  stop_network
  stop_runtime "$TMP"
}
