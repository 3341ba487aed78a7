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
# without TLS, BENCH_SOCKETS=1 for the process on a Unix socket (bench/stack.sh).
# Needs wrk, nginx, openssl, curl, python3 and PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source bench/stack.sh

seconds="${1:-3}"
rounds="${BENCH_ROUNDS:-5}"
threads="${BENCH_THREADS:-4}"
workers="${BENCH_NGINX_WORKERS:-4}"
bench_whole_numbers SECONDS "$seconds"
bench_need wrk curl openssl python3 pg_config nginx
pondrix_content_tool

pondrix_stack_open
trap pondrix_stack_cleanup EXIT

echo "Starting PostgreSQL and publishing the demo package 'sea'..."
pondrix_pg_start
pondrix_publish_sea "$STACK_STORE"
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

# The floor answers without the process: the same bytes, straight from nginx.
[ "$(curl -s --cacert "$STACK_CA" -o /dev/null -w '%{size_download}' "${url}sea/sea_pdx99.zip")" = \
  "$index_bytes" ] || { echo "nginx does not serve the floor's file" >&2; exit 1; }

echo "one process of $threads threads on PostgreSQL behind $workers nginx workers, over" \
  "${url%%:*}; wrk 2 threads, ${seconds}s a run, $rounds paired rounds; $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "index archive: $index_bytes bytes"
total_errors=0
paired_header
for connections in 16 64; do
  paired_figure "index via process+nginx / nginx, $connections conn" "${url}sea/sea_index.zip" \
    "${url}sea/sea_pdx99.zip" "$connections" ">= 0.80"
done

stop_process() { pondrix_serve_kill "$port" TERM; }
stored_downloads() { pondrix_counts sea "$STACK_STORE" | cut -d' ' -f2; }
exact_index_count "$url" stored_downloads stop_process serve
[ "$total_errors" -eq 0 ] || fail "errors in the load runs: $total_errors"
bench_verdict
