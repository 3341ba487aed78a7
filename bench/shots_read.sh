#!/usr/bin/env bash
# The cost of screenshots on a full read of the eleven built-in questions
# (tests/reading/read_builtin.pxs, 107 shots), the headless app as a whole process, in
# rounds of three runs in rotating order:
#   fast      the shots as the driver writes them now;
#   sdl_image the same read with SDL_image's encoder (PONDRIX_SHOT_ENCODER=sdl_image),
#             the encoder the shots had before: the speed-up is this over `fast`;
#   no_shots  the same script without its shot lines: what the read costs anyway;
#   stored    the shots stored uncompressed (--uncompressed-shots), the QA runs' mode.
# A run counts only when the script finished and, for the two with shots, all 107
# pictures were written.
#
#   bench/shots_read.sh RUNS
#
# Environment: PONDRIX, the built app. Prints one line a round,
#   round FAST_MS SDL_IMAGE_MS NO_SHOTS_MS STORED_MS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

runs="${1:-}"
case "$runs" in '' | *[!0-9]* | 0) echo "RUNS must be a whole number above 0" >&2; exit 2 ;; esac
: "${PONDRIX:?the built pondrix}"
PONDRIX="$(cd "$(dirname "$PONDRIX")" && pwd)/$(basename "$PONDRIX")"  # runs are in their folders
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
script="$root/tests/reading/read_builtin.pxs"
shots="$(grep -c '^shot ' "$script")"
sed '/^shot /d' "$script" >"$work/no_shots.pxs"

read_once() {  # VARIANT: milliseconds of one whole read
  local variant="$1" run="$work/$1" start end file="$script" encoder="" extra=()
  rm -rf "$run"
  mkdir -p "$run/documents" "$run/temp" "$run/shots"
  [ "$variant" = no_shots ] && file="$work/no_shots.pxs"
  [ "$variant" = sdl_image ] && encoder=sdl_image
  [ "$variant" = stored ] && extra=(--uncompressed-shots)
  start="$EPOCHREALTIME"
  (cd "$run/shots" && PONDRIX_SHOT_ENCODER="$encoder" "$PONDRIX" --headless --script "$file" \
    --documents "$run/documents" --temp "$run/temp" --resources "$root/resources" "${extra[@]}" >"$run/out.txt" 2>"$run/err.txt")
  end="$EPOCHREALTIME"
  grep -q "read all eleven" "$run/out.txt" || { echo "$variant: the read did not finish" >&2; exit 1; }
  if [ "$variant" != no_shots ] && [ "$(ls "$run/shots" | wc -l)" -ne "$shots" ]; then
    echo "$variant: not every shot was written" >&2
    exit 1
  fi
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.1f", (e - s) * 1000}'
}

order=(fast sdl_image no_shots stored)
for i in $(seq 1 "$runs"); do
  declare -A ms=()
  for k in 0 1 2 3; do
    variant="${order[$(((i + k) % 4))]}"
    ms[$variant]="$(read_once "$variant")"
  done
  echo "round ${ms[fast]} ${ms[sdl_image]} ${ms[no_shots]} ${ms[stored]}"
  unset ms
done
