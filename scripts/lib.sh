# Shared by scripts/run, scripts/test and scripts/screens: install what is missing, build.
# shellcheck shell=bash
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${OLVANI_BUILD_DIR:-$ROOT/build/main}
FUZZ_BUILD_DIR=${OLVANI_FUZZ_BUILD_DIR:-$ROOT/build/fuzz}
JOBS=$(nproc 2>/dev/null || echo 2)

log() { printf '[olvani] %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages of scripts/packages.txt that are not installed yet.
install_missing() {
  local wanted missing=() p
  wanted=$(grep -v '^\s*#' "$ROOT/scripts/packages.txt" | tr -s ' \n' '\n' | sed '/^$/d')
  for p in $wanted; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing ${#missing[@]} missing packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q >/dev/null
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
}

# Configures once, then builds incrementally: the given targets, or everything.
build_app() {
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$BUILD_DIR" -j "$JOBS" "${targets[@]}"
}

# The libFuzzer targets need clang; they live in a build of their own.
build_fuzzers() {
  local generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f "$FUZZ_BUILD_DIR/CMakeCache.txt" ]; then
    CXX=clang++-14 cmake -S "$ROOT" -B "$FUZZ_BUILD_DIR" "${generator[@]}" -DOLVANI_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$FUZZ_BUILD_DIR" -j "$JOBS"
}

# A private runtime folder for servers the scripts start.
make_runtime_dir() {
  mktemp -d "${TMPDIR:-/tmp}/olvani.XXXXXX"
}

# Put before a command started with `&`: the command gets SIGTERM when the script that
# started it dies, however it dies (also on SIGKILL, which no trap sees). An array, not a
# function, so that `$!` is the command's own pid.
BOUND=(setpriv --pdeathsig TERM --)

# Starts a PulseAudio daemon with a null sink when no sound server answers.
# Sets PULSE_SERVER; the daemon's pid goes to $1/pulse.pid.
ensure_sound_server() {
  local dir=$1
  if command -v pactl >/dev/null && pactl info >/dev/null 2>&1; then return 0; fi
  mkdir -p "$dir/pulse"
  # A runtime path of its own, so that another daemon of the same user does not stop it.
  PULSE_RUNTIME_PATH="$dir/pulse" "${BOUND[@]}" pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
    --load="module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=olvani_null sink_properties=device.description=OlvaniNull" \
    --load="module-always-sink" >"$dir/pulse.log" 2>&1 &
  echo $! >"$dir/pulse.pid"
  export PULSE_SERVER="unix:$dir/pulse/native"
  local i
  for i in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pactl set-default-sink olvani_null >/dev/null 2>&1 || true
  log "no sound server found: started PulseAudio with a null sink (olvani_null)"
}

# Starts Xvfb when there is no display.
ensure_display() {
  local dir=$1
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then return 0; fi
  # Xvfb picks a free display itself and writes its number once it takes clients: two
  # scripts starting at once cannot pick the same one, and none goes on before it is up.
  local number="$dir/xvfb.display" i n=
  : >"$number"
  "${BOUND[@]}" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$number" \
    >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  for i in $(seq 300); do
    [ "$(wc -l <"$number")" -ge 1 ] && n=$(tr -dc '0-9' <"$number") && break
    sleep 0.1
  done
  if [ -z "$n" ]; then
    log "Xvfb did not start within 30 s: $(tail -c 300 "$dir/xvfb.log")"
    return 1
  fi
  export DISPLAY=":$n"
  log "no display found: started Xvfb on $DISPLAY (1280x800)"
}

# Starts a D-Bus session bus when there is none, so that the media controls work.
ensure_session_bus() {
  local dir=$1
  if [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then return 0; fi
  # In the foreground of a child of ours (not --fork), so that it ends with the script.
  "${BOUND[@]}" dbus-daemon --session --nofork --print-address=3 3>"$dir/dbus.address" \
    2>"$dir/dbus.log" &
  echo $! >"$dir/dbus.pid"
  local i
  for i in $(seq 50); do [ -s "$dir/dbus.address" ] && break; sleep 0.1; done
  [ -s "$dir/dbus.address" ] || { log "could not start a D-Bus session bus"; return 0; }
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$dir/dbus.address")
  export DBUS_SESSION_BUS_ADDRESS
  log "no D-Bus session bus found: started one for the media controls"
}

# A desktop of its own in the runtime folder $1, for the benchmarks: Xvfb with openbox, a
# PulseAudio null sink and a session bus; the user's display, sound server and bus stay
# untouched.
start_private_desktop() {
  local dir=$1
  unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  export PULSE_SERVER="unix:$dir/pulse/native"
  ensure_display "$dir" 2>/dev/null
  ensure_sound_server "$dir" 2>/dev/null
  ensure_session_bus "$dir" 2>/dev/null
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"
}

# Waits up to 10 s for a visible window of process $1 and prints its id; on failure logs why,
# shows the app's log $2 and fails.
app_window() {
  local pid=$1 applog=$2 wid= _
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1) && [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { log "the app's window did not show"; cat "$applog" >&2; return 1; }
  echo "$wid"
}

# Stops the helpers whose pid files lie in the runtime folder and waits until they are gone.
stop_runtime() {
  local dir=$1 f p pids=()
  for f in "$dir"/*.pid; do
    [ -f "$f" ] || continue
    p=$(cat "$f")
    [[ $p =~ ^[0-9]+$ ]] && kill -TERM "$p" 2>/dev/null && pids+=("$p")
  done
  wait_gone "${pids[@]}"
  return 0
}

# Waits up to 5 s for the given processes to end, then kills what is left.
wait_gone() {
  local p _
  for _ in $(seq 50); do
    local left=0
    for p in "$@"; do kill -0 "$p" 2>/dev/null && left=1; done
    [ $left -eq 0 ] && return 0
    sleep 0.1
  done
  for p in "$@"; do kill -KILL "$p" 2>/dev/null; done
  return 0
}

# Starts the local radio network in the background on the ports the build's constants
# point at (Icecast on the stream server's port + 1) and waits until every part answers.
# Sets NETWORK_PID. Output goes to $3 when given, else to the terminal.
start_network() {
  local build=$1 runtime=$2 out=${3:-}
  shift $(($# < 3 ? $# : 3))  # the rest go to olvani-network (e.g. --stations 300)
  local api stream
  api=$(grep '^OLVANI_API_BASE_URL:' "$build/CMakeCache.txt" | sed -E 's#.*:([0-9]+)/?$#\1#')
  stream=$(grep '^OLVANI_STREAM_BASE_URL:' "$build/CMakeCache.txt" | sed -E 's#.*:([0-9]+)/?$#\1#')
  local args=(--build-dir "$build" --api-port "$api" --stream-port "$stream"
    --icecast-port "$((stream + 1))" --ready-file "$runtime/network.ready" "$@")
  if [ -n "$out" ]; then
    "${BOUND[@]}" "$ROOT/network/olvani-network" "${args[@]}" >"$out" 2>&1 &
  else
    "${BOUND[@]}" "$ROOT/network/olvani-network" "${args[@]}" &
  fi
  NETWORK_PID=$!
  local _
  for _ in $(seq 300); do
    [ -f "$runtime/network.ready" ] && return 0
    kill -0 "$NETWORK_PID" 2>/dev/null || { log "the local radio network failed to start"; return 1; }
    sleep 0.1
  done
  log "the local radio network did not get ready in 30 s"
  return 1
}

# Stops the network that start_network started; it stops every part it started.
stop_network() {
  [ -n "${NETWORK_PID:-}" ] || return 0
  kill -TERM "$NETWORK_PID" 2>/dev/null || true
  wait "$NETWORK_PID" 2>/dev/null || true
  NETWORK_PID=
}

# Ends what a script started, in order: the app ($APP_PID, when set), the network, the
# helpers of the runtime folder $1, and the folder itself. For an EXIT trap: it runs to the
# end whatever has already exited (errors do not end it).
end_session() {
  local dir=$1
  set +e
  if [ -n "${APP_PID:-}" ]; then
    kill -TERM "$APP_PID" 2>/dev/null
    wait_gone "$APP_PID"
    APP_PID=
  fi
  stop_network
  stop_runtime "$dir"
  rm -rf "$dir"
}
