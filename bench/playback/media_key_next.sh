#!/usr/bin/env bash
# Runs the media-key benchmark (media_key_next.cpp) on a D-Bus session bus of its own, with
# a PulseAudio null sink as click_to_sound.sh sets one up.
# Usage: bench/playback/media_key_next.sh <build dir> [runs]
set -euo pipefail
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exec dbus-run-session -- env BENCH_TARGET=bench_media_key_next QT_QPA_PLATFORM=offscreen \
  QT_QUICK_BACKEND=software GSETTINGS_BACKEND=memory "$HERE/click_to_sound.sh" "$@"
