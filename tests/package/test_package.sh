#!/usr/bin/env bash
# The Debian package end to end: scripts/package builds it from this build; its file list
# must be what the install rules install and nothing of the local network; its control
# fields must name real packages; lintian (where installed) must report no error. Then it
# is unpacked into a scratch root (dpkg -x) and the unpacked program is started against
# the local network until it has drawn its first frame; every library it has loaded by
# then must come from a package that its Depends bring in.
#
#   tests/package/test_package.sh BUILD_DIR        (exit 77: skipped, no dpkg-deb)
set -euo pipefail
BUILD=$(cd "${1:?build dir}" && pwd)
source "$(dirname "$0")/../../scripts/lib.sh"
source "$ROOT/tests/shell/app_session.sh"
command -v dpkg-deb >/dev/null || { echo "dpkg-deb is not installed: skipped"; exit 77; }

TMP=$(mktemp -d)
trap 'stop_session; rm -rf "$TMP"' EXIT
fail() { session_fail "$@"; }

"$ROOT/scripts/package" --build-dir "$BUILD" --as-built --out "$TMP/out"
deb=$(ls "$TMP"/out/olvani-fm_*.deb)
[ "$(ls "$TMP"/out/*.deb | wc -l)" = 1 ] || fail "more than one package: $(ls "$TMP"/out)"

# The files are exactly those of the install rules (names are read from there, not here).
cmake --install "$BUILD" --prefix "$TMP/rules/usr" >/dev/null
(cd "$TMP/rules" && find . ! -type d | sort) >"$TMP/rules.txt"
dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort >"$TMP/files.txt"
diff -u "$TMP/rules.txt" "$TMP/files.txt" || fail "the package's files differ from the install rules"
if grep -E 'olvani-(api-server|source|network|request-admin)|icecast' "$TMP/files.txt"; then
  fail "the package holds parts of the local network"
fi
grep -qx './usr/bin/olvani-fm' "$TMP/files.txt" || fail "no usr/bin/olvani-fm"
entries=$(grep -c '^\./usr/share/applications/.*\.desktop$' "$TMP/files.txt" || true)
[ "$entries" = 1 ] || fail "$entries desktop entries"
grep -q '^\./usr/share/metainfo/.*\.xml$' "$TMP/files.txt" || fail "no metainfo"
grep -q '^\./usr/share/icons/hicolor/scalable/apps/.*\.svg$' "$TMP/files.txt" || fail "no icon"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
[ "$(field Package)" = olvani-fm ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the project's is $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] && [ -n "$(field Description)" ] || fail "no Maintainer or Description"
depends=$(field Depends | tr ',' '\n' | sed -E 's/\(.*\)//; s/\|.*//; s/ //g' | sed '/^$/d')
for wanted in libc6 libqt6core6 libcurl3-gnutls libgstreamer1.0-0 qml6-module-qtquick-controls \
  qt6-qpa-plugins gstreamer1.0-plugins-good libsoup-3.0-0 fonts-material-design-icons-iconfont; do
  echo "$depends" | grep -qx "$wanted" || fail "Depends lacks $wanted: $(field Depends)"
done
for p in $depends; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    fail "Depends names $p, which is not an installed package here"
done

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
  lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"
else
  echo "lintian is not installed: the package's lint is skipped"
fi

# Unpacked into a scratch root and started against the local network.
dpkg -x "$deb" "$TMP/root"
start_build_network "$BUILD"
start_desktop
# The renderer times each frame it draws, whichever loop drives it.
start_app "$TMP/root/usr/bin/olvani-fm" QSG_RENDER_TIMING=1 \
  QT_LOGGING_RULES='qt.scenegraph.time.renderer=true;olvani.*.info=true'
first_frame() { grep -q 'time in renderer' "$TMP/app.log" && network_logged 'GET /fm/api/stations'; }
wait_until 60 first_frame || {
  tail -20 "$TMP/app.log"
  fail "no frame, or no station list asked for, within 60 s"
}

# Every library loaded so far belongs to a package that the Depends bring in.
awk '$6 ~ /\.so/ && $6 !~ /^\/(tmp|dev|memfd)/ {print $6}' "/proc/$APP_PID/maps" | sort -u >"$TMP/libs.txt"
# shellcheck disable=SC2046
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
  --no-breaks --no-replaces --no-enhances $depends 2>/dev/null |
  sed -n 's/^\([^ <][^ ]*\)$/\1/p' | sed 's/:.*//' | sort -u >"$TMP/closure.txt"
missing=0
while IFS= read -r lib; do
  owner=
  real=$(readlink -f "$lib")
  # dpkg may know a file by its path before /usr was merged (/lib/...).
  for path in "$lib" "$real" "${lib#/usr}" "${real#/usr}"; do
    owner=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
  done
  if [ -z "$owner" ] || ! grep -qx "$owner" "$TMP/closure.txt"; then
    echo "loaded $lib (package ${owner:-none}), which the Depends do not bring in"
    missing=1
  fi
done <"$TMP/libs.txt"
[ "$missing" = 0 ] || fail "libraries from packages outside the dependencies"
echo "package OK: $(basename "$deb"), $(wc -l <"$TMP/files.txt") files, $(wc -l <"$TMP/libs.txt") libraries loaded"
