#!/usr/bin/env bash
# Measures the local radio network on loopback and prints the figures:
#   - time from starting network/olvani-network to "all ready" (median of RUNS starts)
#   - p50/p99 latency and throughput of GET /fm/api/stations and GET /api/stream/statuses
#     under wrk (THREADS threads, CONNECTIONS connections, DURATION each)
#
#   bench/network/bench_network.sh [--build-dir DIR]     (default: build/main)
#
# Uses free ports above 20000, never the network's defaults. Bounded: about 40 s in all.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=$ROOT/build/main
[ "${1:-}" = "--build-dir" ] && BUILD_DIR=${2:?}
RUNS=${RUNS:-3}
THREADS=${THREADS:-2}
CONNECTIONS=${CONNECTIONS:-16}
DURATION=${DURATION:-10s}
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/packages.txt, # bench)" >&2; exit 1; }

. "$ROOT/bench/network/network_lib.sh"

times=()
for _ in $(seq "$RUNS"); do
  start_network
  times+=("$READY_MS")
  stop_network
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (RUNS + 1) / 2 ))p")
echo "time to all ready: median ${median} ms over $RUNS starts (${sorted% })"

start_network
measure() {
  local name=$1 url=$2 out
  out=$(wrk --latency -t "$THREADS" -c "$CONNECTIONS" -d "$DURATION" "$url")
  local p50 p99 rps
  p50=$(awk '/Latency Distribution/{f=1} f && $1=="50%"{print $2; exit}' <<<"$out")
  p99=$(awk '/Latency Distribution/{f=1} f && $1=="99%"{print $2; exit}' <<<"$out")
  rps=$(awk '/Requests\/sec/{print $2}' <<<"$out")
  local errors
  errors=$(awk '/Non-2xx|Socket errors/' <<<"$out")
  printf '%-24s p50 %-9s p99 %-9s %s req/s  (wrk -t%s -c%s -d%s)%s\n' "$name" "$p50" "$p99" \
    "$rps" "$THREADS" "$CONNECTIONS" "$DURATION" "${errors:+  $errors}"
}
measure "/fm/api/stations" "http://127.0.0.1:$API/fm/api/stations"
measure "/api/stream/statuses" "http://127.0.0.1:$STREAM/api/stream/statuses"
