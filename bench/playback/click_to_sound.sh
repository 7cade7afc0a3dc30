#!/usr/bin/env bash
# Click to sound on the user's path: real clicks on the station cards of the app as
# scripts/run starts it, sound heard at the sound server's monitor, mpv and the network's
# floor measured beside it in the same run (bench/app/user_path.sh --only click).
# With --in-process, the audio handler alone (playStation to sound, no UI, loopback stream)
# is measured as well and printed beside, never in place of the figures above.
#
#   bench/playback/click_to_sound.sh [--build-dir DIR] [--runs N] [--configs default,gl]
#                                    [--in-process]
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=../../scripts/lib.sh
source "$ROOT/scripts/lib.sh"

ARGS=(--only click)
IN_PROCESS=0
RUNS=7
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) BUILD_DIR=${2:?}; ARGS+=("$1" "$2"); shift 2 ;;
    --runs) RUNS=${2:?}; ARGS+=("$1" "$2"); shift 2 ;;
    --configs) ARGS+=("$1" "${2:?}"); shift 2 ;;
    --in-process) IN_PROCESS=1; shift ;;
    -h | --help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument $1" >&2; exit 64 ;;
  esac
done

"$ROOT/bench/app/user_path.sh" "${ARGS[@]}"
[ "$IN_PROCESS" -eq 1 ] || exit 0

echo
echo "In process, beside (the audio handler alone: playStation to sound, no UI, no X input):"
cmake --build "$BUILD_DIR" --target bench_click_to_sound >/dev/null
RUNTIME=$(make_runtime_dir)
trap 'stop_runtime "$RUNTIME"; rm -rf "$RUNTIME"' EXIT
export PULSE_SERVER="unix:$RUNTIME/pulse/native"
ensure_sound_server "$RUNTIME" 2>/dev/null
"$BUILD_DIR/bench/playback/bench_click_to_sound" "$RUNS"
