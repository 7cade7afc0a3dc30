#!/usr/bin/env bash
# The cost of status polling against the local radio network (bench_poll_day.cpp), with
# the curl command line's time for the same request as the peer's figure.
#
#   bench/data/poll_day.sh [--build-dir DIR] [bench_poll_day arguments...]
#
# Starts a private network on free ports above 20000. About two minutes.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD_DIR=$ROOT/build/main
if [ "${1:-}" = "--build-dir" ]; then BUILD_DIR=${2:?}; shift 2; fi
BENCH=$BUILD_DIR/bench/data/bench_poll_day
[ -x "$BENCH" ] || { echo "build $BENCH first (scripts/test builds it)" >&2; exit 1; }

. "$ROOT/bench/network/network_lib.sh"
start_network
URL=http://127.0.0.1:$STREAM/api/stream/statuses

# The peer: one request of a fresh curl process, as curl itself times it.
times=$(for _ in $(seq 50); do curl -s -o /dev/null -w '%{time_total}\n' "$URL"; done | sort -n)
echo "peer: curl command line, one status poll (new connection): median $(echo "$times" |
  sed -n 25p | awk '{printf "%.3f", $1 * 1000}') ms over 50"
"$BENCH" --api "http://127.0.0.1:$API" --stream "http://127.0.0.1:$STREAM" "$@"
stop_network
