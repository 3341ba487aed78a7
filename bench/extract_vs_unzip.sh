#!/usr/bin/env bash
# Extraction of a question archive as the app does it (px::extract_zip, in
# extract_once, a whole process) against `unzip -q -o` of the same archive, also a
# whole process, in alternating rounds, each into a folder emptied before it. Neither
# flushes to disk. Two archives: one made like a published question archive (eleven
# pictures, six of them large, mostly incompressible bytes like real PNG and JPEG data)
# and the real demo archive sea_pdx1.zip as the content service publishes it. After
# the warm-up both outputs are compared file by file, so a fast run that wrote nothing
# or something else cannot count.
#
#   bench/extract_vs_unzip.sh RUNS
#
# Environment: EXTRACT_ONCE and PONDRIX_CONTENT, the built programs. Prints one line
# a round,
#   pair ARCHIVE OURS_MS UNZIP_MS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

runs="${1:-}"
case "$runs" in '' | *[!0-9]* | 0) echo "RUNS must be a whole number above 0" >&2; exit 2 ;; esac
command -v unzip >/dev/null || { echo "extract_vs_unzip.sh: unzip is not installed" >&2; exit 2; }
: "${EXTRACT_ONCE:?the built extract_once}" "${PONDRIX_CONTENT:?the built pondrix-content}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 - "$work/made_pdx1.zip" <<'PY'
import os, random, sys, zipfile
random.seed(7)
def picture(size):
    # Real pictures are already compressed: random bytes with a little repetition.
    block = bytes(random.getrandbits(8) for _ in range(4096))
    return (block * (size // 4096 + 1))[:size // 2] + os.urandom(size - size // 2)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("made_pdx1/1bg.jpg", picture(300_000))
    z.writestr("made_pdx1/1lp.png", picture(900_000))
    z.writestr("made_pdx1/1truth.jpg", picture(1_500_000))
    for k in range(1, 7):
        z.writestr(f"made_pdx1/1dx{k}.png", picture(800_000))
    for k in range(1, 3):
        z.writestr(f"made_pdx1/1dx{k}ks.png", picture(30_000))
        z.writestr(f"made_pdx1/1dx{k}kb.jpg", picture(200_000))
PY
service/demo/publish_demo.sh "$PONDRIX_CONTENT" "$work/demo-data" service/demo/packages >/dev/null
demo="$(find "$work/demo-data" -name 'sea_pdx1.zip' | head -n 1)"
[ -n "$demo" ] || { echo "extract_vs_unzip.sh: the demo archive was not published" >&2; exit 1; }
cp "$demo" "$work/sea_pdx1.zip"

ours() { rm -rf "$work/ours" && mkdir "$work/ours" && "$EXTRACT_ONCE" "$1" "$work/ours" >/dev/null; }
peer() { rm -rf "$work/peer" && mkdir "$work/peer" && unzip -q -o "$1" -d "$work/peer"; }

timed() {  # FUNCTION ARCHIVE: milliseconds of one whole run
  local start end
  start="$EPOCHREALTIME"
  "$1" "$2"
  end="$EPOCHREALTIME"
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", (e - s) * 1000}'
}

for archive in made_pdx1 sea_pdx1; do
  file="$work/$archive.zip"
  ours "$file"
  peer "$file"
  diff -r "$work/ours" "$work/peer" >/dev/null ||
    { echo "extract_vs_unzip.sh: $archive: the two extractions differ" >&2; exit 1; }
  echo "# $archive: $(du -k "$file" | cut -f1) kB, $(unzip -Z1 "$file" | wc -l) entries" >&2
  for i in $(seq 1 "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then
      a="$(timed ours "$file")"; b="$(timed peer "$file")"
    else
      b="$(timed peer "$file")"; a="$(timed ours "$file")"
    fi
    echo "pair $archive $a $b"
  done
done
