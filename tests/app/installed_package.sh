#!/usr/bin/env bash
# Builds the Debian packages of this build tree with CPack, lints them (package_lint.sh),
# unpacks them into a scratch
# root (nothing of the machine is touched), moves that root elsewhere, and runs what was
# installed: `pondrix --version`, a question read headless on the installed resources,
# `pondrix-content --help`, the desktop files (validated where the validators are
# installed) and, under Xvfb where it is installed, the desktop entry's command opening
# the window; then, with the installed resources taken away, the app must refuse to
# start with one line instead of reading the source checkout's. Last, as root, it installs
# both packages with apt-get into a fresh Debian 12 root (scripts/fresh_root_lib.sh) and
# runs install_in_root.sh there: the service's unit command started as systemd would,
# then a removal and a purge. Not root, it says so and ends as skipped after the rest.
#
#   installed_package.sh BUILD_DIR DRIVER_SCRIPT WORK
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "Usage: installed_package.sh BUILD_DIR DRIVER_SCRIPT WORK" >&2
  exit 2
fi
build="$1" script="$2" work="$3"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work"
cpack --config "$build/CPackConfig.cmake" -B "$work/debs" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack did not build the packages"; }
app_deb=$(ls "$work"/debs/pondrix_*.deb)
service_deb=$(ls "$work"/debs/pondrix-content_*.deb)
"$here/package_lint.sh" "$app_deb" "$service_deb"

# The declared dependencies: the fonts the app draws in and the libraries it links.
depends=$(dpkg-deb -f "$app_deb" Depends)
for needed in fonts-cabinsketch fonts-liberation2 fonts-texgyre fonts-dejavu-core \
  libsdl2-2.0-0 libsdl2-mixer-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libcurl4 libzip4 \
  libsqlite3-0 libfontconfig1; do
  [[ "$depends" == *"$needed"* ]] || fail "pondrix does not depend on $needed: $depends"
done
[[ "$(dpkg-deb -f "$service_deb" Depends)" == *libmicrohttpd* ]] ||
  fail "pondrix-content does not depend on libmicrohttpd"

dpkg-deb -x "$app_deb" "$work/unpacked"
dpkg-deb -x "$service_deb" "$work/unpacked"
# Installed somewhere no build ever pointed at.
mv "$work/unpacked" "$work/moved"
root="$work/moved"
pondrix="$root/usr/bin/pondrix"
[ -f "$root/usr/share/pondrix/music/BG_Music.mp3" ] || fail "the resources are not installed"

"$pondrix" --version | grep -Eq '^pondrix [0-9]+\.[0-9]+\.[0-9]+$' || fail "pondrix --version"

mkdir -p "$work/documents" "$work/temp"
out=$(cd "$work" && "$pondrix" --headless --script "$script" \
  --documents "$work/documents" --temp "$work/temp" 2>"$work/read.err") ||
  { cat "$work/read.err" >&2; fail "the installed app did not read the question"; }
[ "$out" = "read the zebra question" ] || fail "the driver printed: $out"

"$root/usr/bin/pondrix-content" --help | grep -q '^Usage: pondrix-content COMMAND' ||
  fail "pondrix-content --help"

# Desktop integration: the entry, the metainfo, every icon size and both man pages.
share="$root/usr/share"
app_id=org.example.pondrix.Pondrix
desktop="$share/applications/$app_id.desktop"
for file in "$desktop" "$share/metainfo/$app_id.metainfo.xml" "$share/man/man1/pondrix.1.gz" \
  "$share/man/man1/pondrix-content.1.gz"; do
  [ -f "$file" ] || fail "not installed: ${file#"$root"}"
done
for side in 16 24 32 48 64 128 256 512; do
  [ -f "$share/icons/hicolor/${side}x$side/apps/$app_id.png" ] || fail "no ${side}px icon"
done
zcat "$share/man/man1/pondrix.1.gz" | grep -q -- '^\.BI \\-\\-resources' ||
  fail "the man page does not document --resources"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >"$work/appstream.log" ||
    { cat "$work/appstream.log" >&2; fail "the metainfo is not valid"; }
fi

# The desktop entry's command, found on PATH, opens the window on a display of its own;
# it runs until it is stopped. Its folders are a home of its own.
if command -v xvfb-run >/dev/null; then
  exec_line=$(sed -n 's/^Exec=//p' "$desktop")
  mkdir -p "$work/home"
  set +e
  HOME="$work/home" XDG_DATA_HOME="$work/home/data" TMPDIR="$work/temp" \
    PATH="$root/usr/bin:$PATH" SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 \
    timeout -s TERM 8 xvfb-run -a -s "-screen 0 800x1000x24" \
    sh -c "exec $exec_line --log-level debug" >"$work/window.out" 2>"$work/window.err"
  code=$?
  set -e
  # 124: still running when time was up, so the window opened and the app ran on.
  [ "$code" -eq 124 ] || { cat "$work/window.err" >&2; fail "the window ended with $code"; }
  grep -q 'scene: flair' "$work/window.err" || fail "the intro was not shown in the window"
fi

rm -rf "$root/usr/share/pondrix"
set +e
"$pondrix" --headless --script "$script" --documents "$work/documents" --temp "$work/temp" \
  >"$work/none.out" 2>"$work/none.err"
code=$?
set -e
[ "$code" -ne 0 ] || fail "without resources the app exited 0"
[ "$(grep -c '^pondrix:' "$work/none.err")" -eq 1 ] || fail "$(cat "$work/none.err")"
grep -q -- '--resources' "$work/none.err" || fail "$(cat "$work/none.err")"
echo "installed package reads a question"

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing into a fresh root needs root (scripts/fresh_root runs the tests as root)"
  exit 77
fi
source "$here/../../scripts/deps.sh"
source "$here/../../scripts/fresh_root_lib.sh"
fresh="$work/fresh"
mkdir "$fresh"
# The root's mounts live in its namespace alone, so nothing is mounted here once it ends.
trap 'rm -rf --one-file-system "$fresh"' EXIT
pondrix_fresh_root_unpack "$fresh"
mkdir "$fresh/root/check"
cp "$app_deb" "$service_deb" "$here/install_in_root.sh" "$fresh/root/check/"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(pondrix_fresh_root_run "$fresh" /root/check "" "" ./install_in_root.sh "$port" </dev/null) ||
  fail "the packages did not install, serve, remove and purge in a fresh root"
