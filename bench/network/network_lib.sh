# Shared by the network benchmarks (sourced): free ports, one private network at a time.
# Expects ROOT and BUILD_DIR; sets API, STREAM, ICECAST, RT (runtime folder), NET_PID and
# READY_MS. Uses free ports above 20000, never the network's defaults.

free_port() {
  local p
  while :; do
    p=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
}

TMP=$(mktemp -d)
NET_PID=
cleanup() {
  [ -n "$NET_PID" ] && kill -TERM "$NET_PID" 2>/dev/null && wait "$NET_PID" 2>/dev/null
  rm -rf "$TMP"
}
trap cleanup EXIT

start_network() {
  API=$(free_port); STREAM=$(free_port); ICECAST=$(free_port)
  RT=$TMP/rt
  rm -rf "$TMP/ready" "$RT"
  local t0=$EPOCHREALTIME
  "$ROOT/network/olvani-network" --build-dir "$BUILD_DIR" --api-port "$API" \
    --stream-port "$STREAM" --icecast-port "$ICECAST" --runtime-dir "$RT" \
    --ready-file "$TMP/ready" >"$TMP/out" 2>&1 &
  NET_PID=$!
  for _ in $(seq 600); do
    [ -f "$TMP/ready" ] && break
    kill -0 "$NET_PID" 2>/dev/null || { cat "$TMP/out" >&2; exit 1; }
    sleep 0.05
  done
  [ -f "$TMP/ready" ] || { echo "network not ready" >&2; exit 1; }
  READY_MS=$(( (${EPOCHREALTIME/./} - ${t0/./}) / 1000 ))
}

stop_network() {
  kill -TERM "$NET_PID"; wait "$NET_PID" 2>/dev/null || true; NET_PID=
}
