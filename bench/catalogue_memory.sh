#!/usr/bin/env bash
# Peak memory of the packages screen's first visit against a service that sends its
# whole catalogue in one reply (bench/catalogue_service.cpp, a process of its own): the
# real app, headless, opens the packages screen, waits until the refresh is done and
# prints its state, under /usr/bin/time -v. Catalogues of 30, 300 and 1200 packages with
# list pictures of 150 kB make one reply of about 6, 60 and 240 MB. Prints for each the
# reply's size, the rows listed (the two built-in ones included), the peak resident set
# size and the wall time. A memory that stays flat whatever the reply's size is what the
# figure shows; it is reported, not judged.
#
#   bench/catalogue_memory.sh
#
# Environment: PONDRIX and CATALOGUE_SERVICE, a built pondrix and catalogue_service
# (otherwise a Release build of both is made in build/bench-catalogue);
# CATALOGUE_PACKAGES, the catalogue sizes (default "30 300 1200"). Needs GNU time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

[ -x /usr/bin/time ] || { echo "needs GNU time at /usr/bin/time (Debian: time)" >&2; exit 1; }

if [ -z "${PONDRIX:-}" ] || [ -z "${CATALOGUE_SERVICE:-}" ]; then
  build=build/bench-catalogue
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPONDRIX_BUILD_TESTS=OFF \
    -DPONDRIX_BUILD_BENCH=ON -DPONDRIX_WERROR=OFF >/dev/null
  cmake --build "$build" --target pondrix catalogue_service >/dev/null
  PONDRIX="${PONDRIX:-$build/app/pondrix}"
  CATALOGUE_SERVICE="${CATALOGUE_SERVICE:-$build/bench/catalogue_service}"
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

work="$(mktemp -d)"
service_pid=""
cleanup() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

printf 'go index_menu2\nsettle 600000\nstate\n' >"$work/visit.pxs"

for packages in ${CATALOGUE_PACKAGES:-30 300 1200}; do
  run="$work/$packages"
  mkdir -p "$run/documents" "$run/temp"
  "$CATALOGUE_SERVICE" "$packages" 150000 >"$run/service.log" 2>&1 &
  service_pid=$!
  url=""
  for _ in $(seq 1 600); do
    url="$(sed -n 's/^listening on //p' "$run/service.log")"
    [ -n "$url" ] && break
    kill -0 "$service_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$url" ] || { echo "the catalogue service did not start: $(cat "$run/service.log")" >&2; exit 1; }
  reply="$(sed -n 's/^reply of \([0-9]*\) bytes/\1/p' "$run/service.log")"
  /usr/bin/time -v -o "$run/time.txt" "$PONDRIX" --headless --script "$work/visit.pxs" \
    --documents "$run/documents" --temp "$run/temp" --service-url "$url" \
    --probe-url "${url}probe" --day 12 >"$run/out.txt"
  kill "$service_pid"
  wait "$service_pid" 2>/dev/null || true
  service_pid=""
  rows="$(python3 -c 'import json, sys; print(json.loads(sys.stdin.readlines()[-1])["block_count"])' \
    <"$run/out.txt")"
  peak_kb="$(sed -n 's/^\tMaximum resident set size (kbytes): //p' "$run/time.txt")"
  wall="$(sed -n 's/^\tElapsed (wall clock) time (h:mm:ss or m:ss): //p' "$run/time.txt")"
  echo "one-reply catalogue of $packages packages ($((reply / 1000000)) MB): $rows rows listed, peak RSS ${peak_kb} kB ($((peak_kb / 1024)) MiB), wall ${wall}"
done
