#!/usr/bin/env bash
# scripts/run as a user ends it: by closing the window, with Ctrl+C, with `kill` and with
# `kill -9`. Each time nothing it started may be left running, and the next scripts/run
# must start. Then the network's busy ports: the parts of a network whose supervisor was
# killed hard are ended, anything else is named with its pid.
#
# Runs in a network namespace of its own (the ports are the build's defaults, which other
# tests use too), with its own X server and window manager; scripts/run brings its own
# sound server and session bus. Needs root for the namespace; exits 77 (skipped) without.
#   run_script.sh BUILD_DIR
set -uo pipefail
BUILD=$(cd "${1:?build dir}" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)

if [ "${OLVANI_IN_NAMESPACE:-}" != 1 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "SKIP: needs root for a network namespace of its own"
    exit 77
  fi
  exec env OLVANI_IN_NAMESPACE=1 unshare -n "$0" "$@"
fi
ip link set lo up

T=$(mktemp -d)
export HOME=$T/home XDG_CONFIG_HOME=$T/home/.config XDG_RUNTIME_DIR=$T/xdg
export OLVANI_BUILD_DIR=$BUILD
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
# The app as a user starts it: scripts/test runs the other tests offscreen with the software
# renderer, and a window that is not on the X server is never found.
unset QT_QPA_PLATFORM QT_QUICK_BACKEND QSG_RHI_BACKEND

FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

HELPERS=()
# Xvfb picks a free display itself and names it once it listens (-displayfd): two tests that
# look for a free number at the same moment would otherwise take the same one.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$T/display" >/dev/null 2>&1 &
HELPERS+=($!)
d=
for _ in $(seq 100); do d=$(cat "$T/display" 2>/dev/null) && [ -n "$d" ] && break; sleep 0.1; done
[ -n "$d" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=:$d
openbox --sm-disable >/dev/null 2>&1 &
HELPERS+=($!)
trap 'kill "${HELPERS[@]}" 2>/dev/null; rm -rf "$T"' EXIT

# The pids of the processes in session $1 (what one scripts/run started, itself included).
in_session() { pgrep -s "$1" 2>/dev/null; }

# Starts scripts/run in a session of its own with SIGINT as a terminal leaves it (a `&` of a
# script would ignore it); waits until the app's window is up. Sets RUN.
start_run() {
  local log=$1
  python3 -c 'import os, signal, sys
signal.signal(signal.SIGINT, signal.SIG_DFL)
os.execvp("setsid", ["setsid"] + sys.argv[1:])' bash "$ROOT/scripts/run" >"$log" 2>&1 </dev/null &
  RUN=$!
  local _
  for _ in $(seq 120); do
    WINDOW=$(xdotool search --onlyvisible --name '^Olvani FM$' 2>/dev/null | head -n 1)
    [ -n "$WINDOW" ] && return 0
    kill -0 "$RUN" 2>/dev/null || break
    sleep 0.5
  done
  return 1
}

# Waits up to 10 s until nothing of session $1 runs; prints what is left otherwise.
all_gone() {
  local _
  for _ in $(seq 100); do
    [ -z "$(in_session "$1")" ] && return 0
    sleep 0.1
  done
  pgrep -l -s "$1" | awk '{print $2}' | sort | uniq -c | tr '\n' ' '
  return 1
}

for how in close ctrl-c kill kill-9; do
  log=$T/run-$how.log
  if ! start_run "$log"; then
    fail "scripts/run (before '$how') did not bring up its window: $(tail -n 3 "$log" | tr '\n' ' ')"
    pkill -KILL -s "$RUN" 2>/dev/null
    continue
  fi
  case $how in
    close) xdotool windowactivate --sync "$WINDOW" key --clearmodifiers alt+F4 ;;
    ctrl-c) kill -INT -- "-$RUN" ;;  # the terminal's Ctrl+C: the whole foreground group
    kill) kill -TERM "$RUN" ;;
    kill-9) kill -KILL "$RUN" ;;
  esac
  if ! left=$(all_gone "$RUN"); then
    fail "after '$how' these processes of scripts/run were still running: $left"
    pkill -KILL -s "$RUN" 2>/dev/null
  fi
done
# The last ending must leave the ports free for the next start.
if start_run "$T/run-again.log"; then
  kill -TERM "$RUN"
  all_gone "$RUN" >/dev/null || pkill -KILL -s "$RUN"
else
  fail "scripts/run after 'kill -9' did not start: $(tail -n 3 "$T/run-again.log" | tr '\n' ' ')"
fi

# A network whose supervisor was killed hard leaves Icecast behind (it cannot follow its
# parent); the next network ends it and starts.
NET=$ROOT/network/olvani-network
"$NET" --build-dir "$BUILD" --ready-file "$T/ready1" >"$T/net1.log" 2>&1 &
first=$!
for _ in $(seq 300); do [ -f "$T/ready1" ] && break; sleep 0.1; done
kill -KILL "$first"
"$NET" --build-dir "$BUILD" --ready-file "$T/ready2" >"$T/net2.log" 2>&1 &
second=$!
for _ in $(seq 300); do [ -f "$T/ready2" ] && break; kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
[ -f "$T/ready2" ] || fail "a network after a killed one did not start: $(tail -n 2 "$T/net2.log" | tr '\n' ' ')"
grep -q "ending icecast2 (pid [0-9]*), left on port" "$T/net2.log" ||
  fail "the left-over Icecast was not named: $(cat "$T/net2.log" | tr '\n' ' ')"
# While it runs, another network names the running one and stops.
"$NET" --build-dir "$BUILD" >"$T/net3.log" 2>&1 && fail "a second network started on busy ports"
grep -q "already in use by .* (pid [0-9]*) of the local network that runs in" "$T/net3.log" ||
  fail "the running network was not named: $(cat "$T/net3.log" | tr '\n' ' ')"
kill -TERM "$second"
wait "$second"
# Someone else's listener is named with its pid and left alone.
python3 -m http.server 18470 --bind 127.0.0.1 >/dev/null 2>&1 &
foreign=$!
for _ in $(seq 50); do (exec 3<>/dev/tcp/127.0.0.1/18470) 2>/dev/null && break; sleep 0.1; done
"$NET" --build-dir "$BUILD" >"$T/net4.log" 2>&1 && fail "a network started on a busy port"
grep -q "port 18470 on 127.0.0.1 is already in use by python3 (pid $foreign)" "$T/net4.log" ||
  fail "the foreign listener was not named: $(cat "$T/net4.log" | tr '\n' ' ')"
kill -0 "$foreign" 2>/dev/null || fail "the foreign listener was ended"
kill "$foreign"

[ $FAILED -eq 0 ] && echo "scripts/run ends cleanly every way, and busy ports are handled"
exit $FAILED
