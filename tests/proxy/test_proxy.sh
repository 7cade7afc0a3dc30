#!/usr/bin/env bash
# The app behind a proxy: with http_proxy pointing at a real proxy on loopback (tinyproxy),
# the station list, the statuses, the schedule, the song requests and the weather all load
# through it, none of them past it, and the stream (GStreamer's http source) plays through
# it too.
#
#   tests/proxy/test_proxy.sh BUILD_DIR           (exit 77: skipped, no tinyproxy)
set -euo pipefail
BUILD=$(cd "${1:?build dir}" && pwd)
source "$(dirname "$0")/../../scripts/lib.sh"
source "$ROOT/tests/shell/app_session.sh"
PROXY_BIN=$(command -v tinyproxy || true)
[ -n "$PROXY_BIN" ] || { echo "tinyproxy is not installed: skipped"; exit 77; }
TMP=$(mktemp -d)
PROXY_PID=
trap 'stop_session; [ -n "$PROXY_PID" ] && kill "$PROXY_PID" 2>/dev/null; [ -n "${KEEP:-}" ] || rm -rf "$TMP"' EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$TMP/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 600
LogFile "$TMP/proxy.log"
LogLevel Connect
MaxClients 50
Allow 127.0.0.1
CONF
"$PROXY_BIN" -d -c "$TMP/tinyproxy.conf" >/dev/null 2>&1 &
PROXY_PID=$!
proxied() { grep -c "Request (file descriptor [0-9]*): GET http://127\.0\.0\.1:[0-9]*$1" "$TMP/proxy.log" || true; }

start_build_network "$BUILD"
start_desktop
# What the servers answered before the app (the network's own readiness checks).
served() { { grep -rh "GET $1 " "$TMP/rt/logs" || true; } | wc -l; }
declare -A before
for p in /fm/api/stations /fm/api/schedule /fm/api/requests /fm/api/weather/germany; do
  before[$p]=$(served "$p")
done
unset https_proxy HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY
start_app "$BUILD/runner/olvani-fm" http_proxy="http://127.0.0.1:$port"

paths=(/fm/api/stations /api/stream/statuses /fm/api/schedule /fm/api/requests /fm/api/weather/germany)
all_proxied() {
  local p
  for p in "${paths[@]}"; do [ "$(proxied "$p ")" -gt 0 ] || return 1; done
}
wait_until 60 all_proxied || {
  cat "$TMP/proxy.log"
  session_fail "not every request went through the proxy"
}
# None went past it: the servers saw each of these requests as often as the proxy forwarded it.
for p in /fm/api/stations /fm/api/schedule /fm/api/requests /fm/api/weather/germany; do
  answered=$(($(served "$p") - before[$p]))
  [ "$answered" = "$(proxied "$p ")" ] ||
    session_fail "$p: the server answered $answered, the proxy forwarded $(proxied "$p ")"
done

# The desktop's Play starts the selected station; its stream comes through the proxy.
playerctl -p olvani_fm play
wait_until 30 test "$(playerctl -p olvani_fm status 2>/dev/null)" = Playing ||
  session_fail "the station does not play: $(playerctl -p olvani_fm status 2>&1)"
stream=$(grep -o 'GET http://127\.0\.0\.1:[0-9]*/[a-z]*' "$TMP/proxy.log" |
  grep -v '/fm\|/api' | head -1 || true)
[ -n "$stream" ] || { cat "$TMP/proxy.log"; session_fail "the stream did not come through the proxy"; }
echo "proxy OK: $(grep -c 'Request (file' "$TMP/proxy.log") requests through it, the stream: $stream"
