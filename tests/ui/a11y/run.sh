#!/usr/bin/env bash
# Runs a view test in a real X window (Xvfb) on a private session bus with the
# accessibility bus, so a screen reader's view of the app can be read.
# Usage: run.sh <test binary> [args...]
set -euo pipefail
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 0; }
done
RUNTIME=$(mktemp -d "${TMPDIR:-/tmp}/olvani-a11y.XXXXXX")
n=140
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$RUNTIME/xvfb.log" 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; rm -rf "$RUNTIME"' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export XDG_RUNTIME_DIR="$RUNTIME" NO_AT_BRIDGE=0
dbus-run-session -- "$@"
