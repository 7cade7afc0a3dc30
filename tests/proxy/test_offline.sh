#!/usr/bin/env bash
# A start without network: in a network namespace of its own the app starts with no route
# to its servers (the loopback routes taken away, no default route), shows the station
# list's error block, and loads the list by itself once the network is back (a default
# route appears and the servers answer), with no input from anyone. What the window shows
# is read through the accessibility tree, as a screen reader reads it.
#
#   tests/proxy/test_offline.sh BUILD_DIR         (exit 77: skipped, no namespace possible)
set -euo pipefail
BUILD=$(cd "${1:?build dir}" && pwd)
if [ -z "${OLVANI_OFFLINE_NAMESPACE:-}" ]; then
  command -v unshare >/dev/null || { echo "unshare is missing: skipped"; exit 77; }
  unshare --net true 2>/dev/null || { echo "no network namespace allowed here: skipped"; exit 77; }
  OLVANI_OFFLINE_NAMESPACE=1 exec unshare --net -- "$0" "$@"
fi
source "$(dirname "$0")/../../scripts/lib.sh"
source "$ROOT/tests/shell/app_session.sh"
TMP=$(mktemp -d)
trap 'stop_session; rm -rf "$TMP"' EXIT
READER=$ROOT/tests/ui/a11y/read_tree.py

# The kernel's routes to loopback addresses, taken away and back (the host route first: the
# other names it as its source).
loopback_routes() {
  ip route "$1" table local local 127.0.0.1 dev lo proto kernel scope host src 127.0.0.1
  ip route "$1" table local local 127.0.0.0/8 dev lo proto kernel scope host src 127.0.0.1
}
ip link set lo up
loopback_routes del
ip route get 127.0.0.1 >/dev/null 2>&1 && session_fail "127.0.0.1 is still routed"

start_desktop
start_app "$BUILD/runner/olvani-fm" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
# Whether an accessible whose JSON line matches $1 is on screen.
shows() { /usr/bin/python3 "$READER" de.olvani.OlvaniFM 5 2>/dev/null | grep -- "$1" | grep -q '"showing"'; }
error_block='"name": "Erneut versuchen"'
wait_until 60 shows "$error_block" || {
  /usr/bin/python3 "$READER" de.olvani.OlvaniFM 5 2>&1 | head -40
  tail -20 "$TMP/app.log"
  session_fail "no error block for the station list"
}
grep -q 'stations error: ' "$TMP/app.log" || session_fail "no 'stations error:' line in the log"

# The network comes back: first the servers, then a way out (a link with a default route).
loopback_routes add
start_build_network "$BUILD"
ip link add olv-out type veth peer name olv-peer
ip addr add 10.77.0.1/24 dev olv-out
ip link set olv-out up
ip link set olv-peer up
ip route add default via 10.77.0.2
wait_until 30 shows '"name": "Olvani Pop' || {
  tail -20 "$TMP/app.log"
  session_fail "the station list did not load after the network came back"
}
shows "$error_block" && session_fail "the error block stayed"
grep -q 'the network is back: loading the station list again' "$TMP/app.log" ||
  session_fail "the list loaded, but not because the network came back"
echo "offline start OK: error block without network, station list once it was back"
