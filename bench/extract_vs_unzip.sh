#!/usr/bin/env bash
# Extraction of one question archive as the app does it (px::extract_zip, timed in
# process by bench_install) against `unzip` on the same archive (timed as a whole
# process, so its figure includes starting the program, about a millisecond). The
# archive is made like a published question archive: eleven pictures, six of them
# large, mostly incompressible bytes like real PNG and JPEG data.
#
#   bench/extract_vs_unzip.sh [RUNS]        runs of unzip (default 30)
#
# Environment: BENCH_INSTALL, the built bench_install (otherwise a Release build is made
# in build/bench). The last line is for bench/run:
#   extract OURS_MS UNZIP_MS
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

runs="${1:-30}"
case "$runs" in '' | *[!0-9]* | 0) echo "RUNS must be a whole number above 0" >&2; exit 2 ;; esac
command -v unzip >/dev/null || { echo "extract_vs_unzip.sh: unzip is not installed" >&2; exit 2; }

if [ -z "${BENCH_INSTALL:-}" ]; then
  build=build/bench
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPONDRIX_BUILD_BENCH=ON \
    -DPONDRIX_BUILD_TESTS=OFF -DPONDRIX_SANITIZE=OFF >/dev/null
  cmake --build "$build" --target bench_install >/dev/null
  BENCH_INSTALL="$build/bench/bench_install"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
archive="$work/bench_pdx1.zip"
python3 - "$archive" <<'PY'
import os, random, sys, zipfile
random.seed(7)
def picture(size):
    # Real pictures are already compressed: random bytes with a little repetition.
    block = bytes(random.getrandbits(8) for _ in range(4096))
    return (block * (size // 4096 + 1))[:size // 2] + os.urandom(size - size // 2)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("bench_pdx1/1bg.jpg", picture(300_000))
    z.writestr("bench_pdx1/1lp.png", picture(900_000))
    z.writestr("bench_pdx1/1truth.jpg", picture(1_500_000))
    for k in range(1, 7):
        z.writestr(f"bench_pdx1/1dx{k}.png", picture(800_000))
    for k in range(1, 3):
        z.writestr(f"bench_pdx1/1dx{k}ks.png", picture(30_000))
        z.writestr(f"bench_pdx1/1dx{k}kb.jpg", picture(200_000))
PY

ours_ms="$(PONDRIX_BENCH_ARCHIVE="$archive" "$BENCH_INSTALL" --benchmark_filter=BM_ExtractArchive \
  --benchmark_format=json 2>/dev/null |
  python3 -c 'import json,sys; b=json.load(sys.stdin)["benchmarks"][0]; print("%.2f" % b["real_time"])')"

times=()
for _ in $(seq "$runs"); do
  rm -rf "$work/out"
  start=$(date +%s%N)
  unzip -q -o "$archive" -d "$work/out"
  end=$(date +%s%N)
  times+=("$(( (end - start) / 1000 ))")
done
unzip_ms="$(printf '%s\n' "${times[@]}" | sort -n |
  awk '{a[NR]=$1} END {printf "%.2f", a[int((NR+1)/2)] / 1000}')"

echo "archive: $(du -k "$archive" | cut -f1) kB, $(unzip -Z1 "$archive" | wc -l) entries"
echo "px::extract_zip: $ours_ms ms   unzip (median of $runs): $unzip_ms ms   ratio: $(
  awk -v a="$ours_ms" -v b="$unzip_ms" 'BEGIN {printf "%.2f", a / b}')"
echo "extract $ours_ms $unzip_ms"
