#!/usr/bin/env bash
# The API server under hostile load, on loopback; prints in one run:
#   - p50/p99 of normal GETs (/fm/api/stations, /fm-logo.png, /api/stream/statuses; one each
#     every 20 ms on a keep-alive connection, measured by wrk; Icecast's status document beside
#     them as the peer): quiet, beside 500 slow clients (one header byte every 3 s), and beside
#     those and 4 oversized chunked uploads (up to 100 MB each)
#   - the API server's RSS before and its peak (VmHWM) under that load
#   - POSTs answered 201 against rows stored while the API server is kill -9'ed ten times
#     under 20-thread POST load (lost, duplicated, stored without an answer)
#
#   bench/network/bench_hostile.sh [--build-dir DIR]     (default: build/main)
#
# Only 127.0.0.1; about 100 s in all (SECONDS_UNDER_LOAD, default 30, and KILLS, default 10).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=$ROOT/build/main
[ "${1:-}" = "--build-dir" ] && BUILD_DIR=${2:?}
SECONDS_UNDER_LOAD=${SECONDS_UNDER_LOAD:-30}
KILLS=${KILLS:-10}

command -v wrk >/dev/null || { echo "wrk is not installed (scripts/packages.txt, # bench)" >&2; exit 1; }

. "$ROOT/bench/network/network_lib.sh"

start_network
echo "network ready after ${READY_MS} ms (API 127.0.0.1:$API, stream API 127.0.0.1:$STREAM)"
timeout 300 python3 "$ROOT/bench/network/hostile_load.py" --api-port "$API" \
  --stream-port "$STREAM" --icecast-port "$ICECAST" --runtime-dir "$RT" --seconds "$SECONDS_UNDER_LOAD" --kills "$KILLS"
stop_network
