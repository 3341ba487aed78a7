#!/usr/bin/env bash
# Archive fetches from the content service on loopback: requests per second, the
# service's CPU time per request (user + system, from /proc) and the errors, for the
# demo package's index archive (counted) and a question archive (not counted), at 16
# and 64 connections. Given a second build, the same runs against it on the same data
# folder, side by side: how a change to the archive path shows.
#
#   bench/archive_load.sh [SECONDS]     seconds of load per run (default 5)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); PONDRIX_CONTENT_BEFORE, an earlier build to compare
# with (optional); BENCH_THREADS, the service's request threads (default 4).
# Needs wrk and curl from Debian. Exits 1 if any run had errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
source bench/wrk_results.sh

seconds="${1:-5}"
threads="${BENCH_THREADS:-4}"
bench_whole_numbers SECONDS "$seconds"
bench_need wrk curl
pondrix_content_tool

work="$(mktemp -d)"
service_pid=""
cleanup() {
  pondrix_stop "$service_pid"
  rm -rf "$work"
}
trap cleanup EXIT

"$PONDRIX_CONTENT" add-package --data "$work/data" service/demo/packages/sea >/dev/null

# Clock ticks the process has spent on the CPU, user and system.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# "requests/s errors µs-of-CPU-per-request" of one run against the running service.
load() {
  local url="$1" connections="$2" before after out rps requests errors
  before="$(cpu_ticks "$service_pid")"
  out="$(timeout $((seconds + 30)) wrk -t 2 -c "$connections" -d "${seconds}s" "$url" 2>&1)"
  after="$(cpu_ticks "$service_pid")"
  rps="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  requests="$(awk '/requests in/ {print $1}' <<<"$out")"
  errors="$(wrk_errors "$out")"
  awk -v r="${rps:-0}" -v e="$errors" -v t=$((after - before)) -v n="${requests:-0}" \
    -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%s %d %.1f\n", r, e, (n > 0 ? t * 1e6 / hz / n : 0)}'
}

total_errors=0
run_build() {
  local label="$1" tool="$2" url
  "$tool" serve --data "$work/data" --port 0 --threads "$threads" \
    --max-per-ip 256 --max-connections 512 >"$work/service.log" 2>&1 &
  service_pid=$!
  url="$(pondrix_service_url "$work/service.log" "$service_pid")"
  for archive in sea/sea_index.zip sea/sea_pdx1.zip; do
    curl -sf -o /dev/null "$url$archive"
    load "$url$archive" 16 >/dev/null  # warm-up, not reported
    for connections in 16 64; do
      read -r rps errors cpu <<<"$(load "$url$archive" "$connections")"
      printf '%-8s %-20s %10s %12s %10s %14s %8s\n' "$label" "$archive" \
        "$(stat -c %s "$work/data/files/$archive")" "$connections" "$rps" "$cpu" "$errors"
      total_errors=$((total_errors + errors))
    done
  done
  pondrix_stop "$service_pid"
  service_pid=""
}

echo "wrk: 2 threads, ${seconds}s per run; $threads service threads; $(nproc) cores"
printf '%-8s %-20s %10s %12s %10s %14s %8s\n' build archive bytes connections req/s cpu-us/req errors
[ -n "${PONDRIX_CONTENT_BEFORE:-}" ] && run_build before "$PONDRIX_CONTENT_BEFORE"
run_build current "$PONDRIX_CONTENT"
if [ "$total_errors" -ne 0 ]; then
  echo "errors: $total_errors" >&2
  exit 1
fi
echo "errors: 0"
