#!/usr/bin/env bash
# Start-up to the first rendered frame, as whole processes side by side: the app
# (`pondrix --headless` with a script that writes the first frame and quits) against
# bare_startup, a bare SDL program that loads the same first-screen pictures and the
# music, draws one frame and writes it the same way. Runs alternate between the two so
# that the machine's load falls on both alike; the figure is the median of RUNS each.
#
#   bench/startup_vs_bare.sh [RUNS]        runs of each program (default 20)
#
# Environment: PONDRIX and BARE_STARTUP, the built programs (otherwise a Release build
# is made in build/bench). The last line is for bench/run:
#   startup OURS_MS FLOOR_MS FLOOR_WITHOUT_MUSIC_MS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

runs="${1:-20}"
case "$runs" in '' | *[!0-9]* | 0) echo "RUNS must be a whole number above 0" >&2; exit 2 ;; esac

if [ -z "${PONDRIX:-}" ] || [ -z "${BARE_STARTUP:-}" ]; then
  build=build/bench
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPONDRIX_BUILD_BENCH=ON \
    -DPONDRIX_BUILD_TESTS=OFF -DPONDRIX_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target pondrix bare_startup >/dev/null
  PONDRIX="$build/app/pondrix"
  BARE_STARTUP="$build/bench/bare_startup"
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/documents" "$work/temp"
printf 'shot %s\nquit\n' "$work/ours.png" >"$work/first_frame.pxs"

ours() {
  "$PONDRIX" --headless --script "$work/first_frame.pxs" --documents "$work/documents" \
    --temp "$work/temp" --resources "$root/resources" >/dev/null
}
floor() { "$BARE_STARTUP" "$root/resources" "$work/floor.png"; }
floor_without_music() { "$BARE_STARTUP" "$root/resources" "$work/floor.png" --no-music; }

# Milliseconds of one whole run of the named function, appended to its file.
timed() {
  local start end
  start="$EPOCHREALTIME"
  "$1"
  end="$EPOCHREALTIME"
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.2f\n", (e - s) * 1000}' >>"$work/$1.ms"
}

median() { sort -n "$1" | awk '{v[NR] = $1} END {m = int((NR + 1) / 2); print (NR % 2 ? v[m] : (v[m] + v[m + 1]) / 2)}'; }

# The first launch makes the database; the figure is that of every launch after it.
# These warm-up runs also bring the programs and pictures into the page cache.
ours
floor
floor_without_music
for file in ours.png floor.png; do
  [ -s "$work/$file" ] || { echo "no first frame written: $file" >&2; exit 1; }
done

for i in $(seq 1 "$runs"); do
  if [ $((i % 2)) -eq 1 ]; then
    timed ours; timed floor; timed floor_without_music
  else
    timed floor_without_music; timed floor; timed ours
  fi
done

ours_ms="$(median "$work/ours.ms")"
floor_ms="$(median "$work/floor.ms")"
bare_ms="$(median "$work/floor_without_music.ms")"
echo "median of $runs whole runs each, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %8s ms\n' "pondrix --headless, first frame written" "$ours_ms" \
  "bare: pictures + music (Mix_LoadWAV) + frame" "$floor_ms" \
  "bare: pictures + frame, no music" "$bare_ms"
echo "startup $ours_ms $floor_ms $bare_ms"
