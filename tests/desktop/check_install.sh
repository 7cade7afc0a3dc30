#!/bin/sh
# Installs the build in $1 into a scratch prefix, then checks what a desktop reads from it:
# the executable, the desktop entry (desktop-file-validate), the icons and the AppStream
# metainfo (appstreamcli validate, where it is installed). Every file is named after the
# app's id, which is also the entry's icon and window class.
set -eu
build=$1
id=de.olvani.OlvaniFM
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/bin/olvani-fm" ] || fail "no executable bin/olvani-fm"
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry $id.desktop"
desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Exec=olvani-fm' "$entry" || fail "the desktop entry does not start olvani-fm"
grep -qx "Icon=$id" "$entry" || fail "the desktop entry names another icon"
grep -qx "StartupWMClass=$id" "$entry" || fail "the desktop entry names another window class"
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no SVG icon"
for size in 48 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  # The PNG header's width and height (bytes 17-24, big-endian).
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "the ${size}px icon is $dims"
done
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches another desktop entry"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --pedantic "$metainfo" || fail "the metainfo does not validate"
else
  echo "appstreamcli is not installed: the metainfo's validation is skipped"
fi
echo "installed tree OK"
