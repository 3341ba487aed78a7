#!/usr/bin/env bash
# Index archives through the full stack, on loopback: the deploy kit's nginx site in
# front of one pondrix-content process on a throwaway PostgreSQL store, the process
# counting each download and handing the bytes to nginx (serve --accel-redirect). The
# floor is nginx serving the very same file alone, from disk, under a question
# archive's name, which no process is asked about. Paired rounds at 16 and 64
# connections (target: the counted path at least 0.8x the floor, judged by
# bench/paired.py); then a run whose every counted fetch is answered before wrk stops,
# after which the process is stopped (its tallies written) and the stored downloads
# must equal the 200 replies exactly. Exits 1 when a check fails (errors, a count that
# differs); the figures are printed, not asserted.
#
#   bench/stack_archives.sh [SECONDS]     seconds a run (default 3)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_ROUNDS (default 5); BENCH_THREADS, the process's
# request threads (default 4); BENCH_NGINX_WORKERS (default 4); BENCH_TLS=0 for the site
# without TLS (bench/stack.sh). Needs wrk, nginx, openssl, curl, python3 and
# PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
source bench/stack.sh
source bench/wrk_results.sh

seconds="${1:-3}"
rounds="${BENCH_ROUNDS:-5}"
threads="${BENCH_THREADS:-4}"
workers="${BENCH_NGINX_WORKERS:-4}"
case "$seconds" in '' | *[!0-9]*) echo "SECONDS must be a whole number" >&2; exit 2 ;; esac
bench_need wrk curl openssl python3 pg_config nginx
pondrix_content_tool

STACK_WORK="$(mktemp -d)"
cleanup() {
  pondrix_stack_cleanup
  rm -rf "$STACK_WORK"
}
trap cleanup EXIT

echo "Starting PostgreSQL and publishing the demo package 'sea'..."
pondrix_pg_start
"$PONDRIX_CONTENT" add-package --data "$STACK_WORK/data" --store "$STACK_STORE" \
  service/demo/packages/sea >/dev/null
files="$STACK_WORK/data/files/sea"
index_bytes="$(stat -c %s "$files/sea_index.zip")"
# The floor's file: the index archive's bytes where nginx serves question archives.
cp "$files/sea_index.zip" "$files/sea_pdx99.zip"

port="$(stack_free_port)"
serve() {
  pondrix_serve "$port" "$STACK_STORE" --threads "$threads" --accel-redirect /.archives/ \
    --trusted-proxy 127.0.0.1 --max-per-ip 256 --max-connections 512
}
serve
pondrix_nginx_start "$workers" "$port"
url="$STACK_URL"

# "RPS ERRORS P99_MS" of one wrk run on URL over CONNECTIONS; extra arguments go to wrk.
load() {
  local out
  out="$(timeout $((seconds + 30)) wrk -t 2 -c "$1" -d "${seconds}s" --latency "${@:3}" "$2" 2>&1)"
  echo "$(awk '/^Requests\/sec:/ {print $2}' <<<"$out") $(wrk_errors "$out")" \
    "$(awk '$1 == "99%" {v = $2; u = v; sub(/[a-z]+$/, "", v); sub(/^[0-9.]+/, "", u);
                 m = (u == "us" ? 0.001 : (u == "s" ? 1000 : 1)); printf "%.2f", v * m}' <<<"$out")"
}
median() { sort -n | awk '{v[NR] = $1} END {print (NR ? v[int((NR + 1) / 2)] : 0)}'; }

# The floor answers without the process: the same bytes, straight from nginx.
[ "$(curl -s --cacert "$STACK_CA" -o /dev/null -w '%{size_download}' "${url}sea/sea_pdx99.zip")" = \
  "$index_bytes" ] || { echo "nginx does not serve the floor's file" >&2; exit 1; }

echo "one process of $threads threads on PostgreSQL behind $workers nginx workers, over" \
  "${url%%:*}; wrk 2 threads, ${seconds}s a run, $rounds paired rounds; $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "index archive: $index_bytes bytes"
printf '%-44s %11s %11s %7s %7s %7s %-6s %9s %9s\n' figure ours/s floor/s ratio q1 q3 verdict \
  p99-ours p99-floor
total_errors=0
for connections in 16 64; do
  pairs="$STACK_WORK/index.$connections" p99s="$STACK_WORK/p99.$connections"
  : >"$pairs"
  : >"$p99s"
  load "$connections" "${url}sea/sea_index.zip" >/dev/null  # warm-up
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then
      read -r ours ours_errors ours_p99 <<<"$(load "$connections" "${url}sea/sea_index.zip")"
      read -r floor floor_errors floor_p99 <<<"$(load "$connections" "${url}sea/sea_pdx99.zip")"
    else
      read -r floor floor_errors floor_p99 <<<"$(load "$connections" "${url}sea/sea_pdx99.zip")"
      read -r ours ours_errors ours_p99 <<<"$(load "$connections" "${url}sea/sea_index.zip")"
    fi
    echo "$ours $floor" >>"$pairs"
    echo "$ours_p99 $floor_p99" >>"$p99s"
    total_errors=$((total_errors + ours_errors + floor_errors))
  done
  read -r o f r q1 q3 _ verdict <<<"$(python3 bench/paired.py pairs "$pairs" ">= 0.80")"
  printf '%-44s %11s %11s %7s %7s %7s %-6s %9s %9s\n' \
    "index via process+nginx / nginx, $connections conn" "$o" "$f" "$r" "$q1" "$q3" "$verdict" \
    "$(cut -d' ' -f1 "$p99s" | median)" "$(cut -d' ' -f2 "$p99s" | median)"
done

# The exact count: the process is stopped first, so that what the runs above counted is
# written, and again after the run, so that the run's own tallies are.
pondrix_serve_kill "$port" TERM
read -r _ before <<<"$(pondrix_counts sea "$STACK_STORE")"
serve
out="$(timeout $((seconds + 40)) wrk -t 2 -c 64 -d "$((seconds + 3))s" -s bench/counted_load.lua \
  "$url" -- sea/sea_index.zip "$index_bytes" "$((seconds + 3))" sea/sea_pdx1.zip 2>&1)"
pondrix_serve_kill "$port" TERM
read -r _ after <<<"$(pondrix_counts sea "$STACK_STORE")"
read -r _ sent answered refused <<<"$(grep '^counted ' <<<"$out")"
grew=$((after - before))
echo "exact count: index fetches sent $sent, answered 200 $answered, refused $refused;" \
  "stored downloads $before -> $after (+$grew)"
[ "$sent" -gt 0 ] && [ "$sent" -eq "$answered" ] || fail "unanswered or no index fetches"
[ "$grew" -eq "$answered" ] || fail "the stored downloads grew by $grew, not $answered"
[ "$total_errors" -eq 0 ] || fail "errors in the load runs: $total_errors"
bench_verdict
