#!/usr/bin/env bash
# Peak memory of a full read of every built-in and demo question: the real app,
# headless, runs a driver script under /usr/bin/time -v, once for the eleven questions
# of the built-in package (tests/reading/read_builtin.pxs) and once for the six of the
# demo packages sea and sky (bench/read_demo.pxs: download, question page, pondrixes
# with their large views, truth) against a local content service serving the published
# demo data on 127.0.0.1. Every scene is photographed. Prints each run's peak resident
# set size and wall time.
#
#   bench/read_memory.sh
#
# Environment: PONDRIX and PONDRIX_CONTENT, a built pondrix and pondrix-content
# (otherwise a Release build of both is made in build/bench-reading). Needs GNU time
# (Debian: time).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh

[ -x /usr/bin/time ] || { echo "needs GNU time at /usr/bin/time (Debian: time)" >&2; exit 1; }

if [ -z "${PONDRIX:-}" ] || [ -z "${PONDRIX_CONTENT:-}" ]; then
  build=build/bench-reading
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPONDRIX_BUILD_TESTS=OFF \
    -DPONDRIX_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target pondrix pondrix-content >/dev/null
  PONDRIX="${PONDRIX:-$build/app/pondrix}"
  PONDRIX_CONTENT="${PONDRIX_CONTENT:-$build/service/pondrix-content}"
fi
PONDRIX="$(realpath "$PONDRIX")"  # the run starts in the folder its screenshots go to
PONDRIX_CONTENT="$(realpath "$PONDRIX_CONTENT")"

work="$(mktemp -d)"
service_pid=""
cleanup() {
  pondrix_stop "$service_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# Runs the driver on SCRIPT in a fresh folder NAME under the work folder, checks that
# the script's last line DONE was printed and prints "LABEL: peak RSS ...". Extra
# arguments go to the app.
measure_read() {
  local name="$1" script="$2" done_line="$3" label="$4"
  shift 4
  local run="$work/$name"
  mkdir -p "$run/documents" "$run/temp" "$run/shots"
  (cd "$run/shots" && /usr/bin/time -v -o "$run/time.txt" "$PONDRIX" --headless \
    --script "$script" --documents "$run/documents" --temp "$run/temp" "$@" >"$run/out.txt")
  grep -q "$done_line" "$run/out.txt" || { echo "$label: the read did not finish" >&2; exit 1; }
  local peak_kb wall shots
  peak_kb="$(sed -n 's/^\tMaximum resident set size (kbytes): //p' "$run/time.txt")"
  wall="$(sed -n 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): //p' "$run/time.txt")"
  shots="$(ls "$run/shots" | wc -l)"
  echo "$label: peak RSS ${peak_kb} kB ($((peak_kb / 1024)) MiB), wall ${wall}, ${shots} screenshots"
}

measure_read builtin "$root/tests/reading/read_builtin.pxs" "read all eleven" \
  "full read of the eleven built-in questions"

# The demo packages, published into a fresh data folder and served on a free port.
service/demo/publish_demo.sh "$PONDRIX_CONTENT" "$work/demo-data" service/demo/packages >/dev/null
"$PONDRIX_CONTENT" serve --data "$work/demo-data" --bind 127.0.0.1 --port 0 \
  >"$work/service.log" 2>&1 &
service_pid=$!
url="$(pondrix_service_url "$work/service.log" "$service_pid")"
measure_read demo "$root/bench/read_demo.pxs" "read all six demo questions" \
  "full read of the six demo questions (sea, sky)" \
  --service-url "$url" --probe-url "$url" --push-url "$url" --day 12
