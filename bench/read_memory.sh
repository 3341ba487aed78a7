#!/usr/bin/env bash
# Peak memory of a full read of the built-in package: the real app, headless, runs the
# driver script that reads all eleven questions end to end (every scene photographed)
# under /usr/bin/time -v. Prints the peak resident set size and the run's wall time.
#
#   bench/read_memory.sh
#
# Environment: PONDRIX, a built pondrix (otherwise a Release build is made in
# build/bench-reading). Needs GNU time (Debian: time).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

[ -x /usr/bin/time ] || { echo "needs GNU time at /usr/bin/time (Debian: time)" >&2; exit 1; }

if [ -z "${PONDRIX:-}" ]; then
  build=build/bench-reading
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPONDRIX_BUILD_TESTS=OFF \
    -DPONDRIX_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target pondrix >/dev/null
  PONDRIX="$build/app/pondrix"
fi
PONDRIX="$(realpath "$PONDRIX")"  # the run starts in the folder its screenshots go to

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/documents" "$work/temp" "$work/shots"

script="$root/tests/reading/read_builtin.pxs"
(cd "$work/shots" && /usr/bin/time -v -o "$work/time.txt" "$PONDRIX" --headless \
  --script "$script" --documents "$work/documents" --temp "$work/temp" >"$work/out.txt")
grep -q "read all eleven" "$work/out.txt" || { echo "the read did not finish" >&2; exit 1; }

peak_kb="$(sed -n 's/^\tMaximum resident set size (kbytes): //p' "$work/time.txt")"
wall="$(sed -n 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")"
shots="$(ls "$work/shots" | wc -l)"
echo "full read of the eleven built-in questions: peak RSS ${peak_kb} kB ($((peak_kb / 1024)) MiB)," \
  "wall ${wall}, ${shots} screenshots"
