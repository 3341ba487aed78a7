#!/usr/bin/env bash
# Start-up to the first presented frame, the app against bare_startup (a bare SDL
# program that presents the same first-screen pictures), timed from inside: each
# program writes the wall clock at its first present (PONDRIX_FIRST_FRAME_STAMP), and
# the round's time is that stamp less the wall clock just before the program was
# started. Nothing after the frame (the headless shot's encoding, exit) is counted.
# Runs alternate between the two, ours first in odd rounds, so the machine's load falls
# on both alike.
#
#   bench/startup_vs_bare.sh RUNS headless|window
#
# headless: `pondrix --headless` with a script that takes one shot (the frame is drawn
# for it) against bare_startup drawing into a surface on the software renderer.
# window: `pondrix` in its window on an Xvfb server of its own against bare_startup
# --window (same window, renderer and scaling, and the audio device opened); the app is
# stopped once it has stamped. Both use SDL's default renderer there, as a reader's
# window would.
#
# Environment: PONDRIX and BARE_STARTUP, the built programs. Prints one line a round,
#   pair OURS_MS FLOOR_MS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

runs="${1:-}"
mode="${2:-}"
case "$runs" in '' | *[!0-9]* | 0) echo "RUNS must be a whole number above 0" >&2; exit 2 ;; esac
case "$mode" in headless | window) ;; *) echo "usage: startup_vs_bare.sh RUNS headless|window" >&2; exit 2 ;; esac
: "${PONDRIX:?the built pondrix}" "${BARE_STARTUP:?the built bare_startup}"

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/documents" "$work/temp"
printf 'shot %s\nquit\n' "$work/ours.png" >"$work/first_frame.pxs"
export SDL_AUDIODRIVER=dummy

if [ "$mode" = window ]; then
  command -v Xvfb >/dev/null || { echo "startup_vs_bare.sh: Xvfb is not installed" >&2; exit 2; }
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 10 display <&3 || { echo "startup_vs_bare.sh: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$display" SDL_VIDEODRIVER=x11
  unset SDL_RENDER_DRIVER
else
  export SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software
fi

app_args=(--documents "$work/documents" --temp "$work/temp" --resources "$root/resources")

# Waits for the stamp file (at most 20 s), then stops the app: a window runs until closed.
run_window_app() {
  PONDRIX_FIRST_FRAME_STAMP="$1" "$PONDRIX" "${app_args[@]}" >/dev/null 2>&1 &
  local pid=$! tries=0
  while [ ! -s "$1" ] && [ "$tries" -lt 10000 ] && kill -0 "$pid" 2>/dev/null; do
    sleep 0.002
    tries=$((tries + 1))
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

ours() {
  if [ "$mode" = window ]; then
    run_window_app "$1"
  else
    PONDRIX_FIRST_FRAME_STAMP="$1" "$PONDRIX" --headless --script "$work/first_frame.pxs" \
      "${app_args[@]}" >/dev/null 2>&1
  fi
}
floor() {
  local flags=()
  [ "$mode" = window ] && flags=(--window)
  PONDRIX_FIRST_FRAME_STAMP="$1" "$BARE_STARTUP" "$root/resources" "$work/floor.bmp" "${flags[@]}"
}

# Milliseconds from just before the start to the program's own stamp.
timed() {
  local stamp="$work/stamp" start
  rm -f "$stamp"
  start="$EPOCHREALTIME"
  "$1" "$stamp"
  [ -s "$stamp" ] || { echo "startup_vs_bare.sh: $1 presented no frame" >&2; exit 1; }
  awk -v s="$start" -v e="$(cat "$stamp")" 'BEGIN {printf "%.2f", (e - s) * 1000}'
}

# The first launch makes the database; the figure is that of every launch after it.
# The warm-up runs also bring the programs and pictures into the page cache.
timed ours >/dev/null
timed floor >/dev/null
[ "$mode" = window ] || [ -s "$work/ours.png" ] || { echo "no shot written" >&2; exit 1; }
[ -s "$work/floor.bmp" ] || { echo "bare_startup wrote no frame" >&2; exit 1; }

for i in $(seq 1 "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    a="$(timed ours)"; b="$(timed floor)"
  else
    b="$(timed floor)"; a="$(timed ours)"
  fi
  echo "pair $a $b"
done
