#!/usr/bin/env bash
# Index archives through the full stack, on loopback: the deploy kit's nginx site in
# front of pondrix-content processes (one unless told) on a throwaway PostgreSQL
# store, a process counting each download and handing the bytes to nginx (serve
# --accel-redirect). The floor is nginx serving the very same file alone, from disk,
# under a question archive's name, which no process is asked about. Paired rounds at
# 16 and 64 connections (target: the counted path at least 0.8x the floor, judged by
# bench/paired.py); then a run whose every counted fetch is answered before wrk stops,
# after which the processes are stopped (their tallies written) and the stored
# downloads must equal the 200 replies exactly. Exits 1 when a check fails (errors, a
# count that differs); the figures are printed, not asserted.
#
#   bench/stack_archives.sh [SECONDS]     seconds a run (default 3)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_PROCESSES, how many behind nginx (default 1);
# BENCH_ROUNDS (default 5); BENCH_THREADS, each process's request threads (default 4);
# BENCH_NGINX_WORKERS (default 4); BENCH_WRK_THREADS (default 2; pinned, one a core of
# wrk's); BENCH_TLS=0 for the site without TLS, BENCH_SOCKETS=1 for the processes on
# Unix sockets (bench/stack.sh); BENCH_PIN=1 for wrk, each process, nginx and
# PostgreSQL on cores of their own as bench/stack.sh lays them out (BENCH_WRK_CORES
# and the others), so that nginx, the part measured here, shares its cores with
# nothing (default 0: not pinned).
# Needs wrk, nginx, openssl, curl, python3, taskset and PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source bench/stack.sh

seconds="${1:-3}"
rounds="${BENCH_ROUNDS:-5}"
threads="${BENCH_THREADS:-4}"
workers="${BENCH_NGINX_WORKERS:-4}"
pin="${BENCH_PIN:-0}"
process_count="${BENCH_PROCESSES:-1}"
bench_whole_numbers "SECONDS and BENCH_PROCESSES" "$seconds" "$process_count"
bench_need wrk curl openssl python3 pg_config nginx taskset
layout="not pinned"
wrk_threads="${BENCH_WRK_THREADS:-2}"
if [ "$pin" = 1 ]; then
  stack_layout "$process_count"
  wrk_command=(taskset -c "$stack_wrk_cores" wrk)
  wrk_threads="${BENCH_WRK_THREADS:-$(stack_cores_count "$stack_wrk_cores")}"
  layout="$stack_layout_text"
fi
pondrix_content_tool

pondrix_stack_open
trap pondrix_stack_cleanup EXIT

stack_pg_with_sea "$([ "$pin" = 0 ] || echo "$stack_pg_cores")"
files="$STACK_WORK/data/files/sea"
index_bytes="$(stat -c %s "$files/sea_index.zip")"
# The floor's file: the index archive's bytes where nginx serves question archives.
cp "$files/sea_index.zip" "$files/sea_pdx99.zip"

ports=()
for ((i = 0; i < process_count; i++)); do ports+=("$(stack_free_port)"); done
serve() {
  local i
  for ((i = 0; i < process_count; i++)); do
    pondrix_serve "${ports[i]}" "$STACK_STORE" --threads "$threads" --accel-redirect /.archives/ \
      --trusted-proxy 127.0.0.1 --max-per-ip 256 --max-connections 512
    [ "$pin" = 0 ] || stack_pin "${stack_process_cores[i]}" "${stack_serve_pids[${ports[i]}]}"
  done
}
serve
pondrix_nginx_start "$workers" "${ports[@]}"
[ "$pin" = 0 ] || stack_pin_nginx "$stack_nginx_cores"
url="$STACK_URL"

# The floor answers without the process: the same bytes, straight from nginx.
[ "$(curl -s --cacert "$STACK_CA" -o /dev/null -w '%{size_download}' "${url}sea/sea_pdx99.zip")" = \
  "$index_bytes" ] || { echo "nginx does not serve the floor's file" >&2; exit 1; }

echo "$process_count process(es) of $threads threads on PostgreSQL behind $workers nginx workers, over" \
  "${url%%:*}; wrk $wrk_threads threads, ${seconds}s a run, $rounds paired rounds; $(nproc) cores," \
  "$layout; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "index archive: $index_bytes bytes"
total_errors=0

# One run of each path at 64 connections first, for the CPU nginx and the processes
# spend on a request (microseconds).
echo "path            req/s  us nginx  us serve  errors"
for path in sea/sea_index.zip sea/sea_pdx99.zip; do
  nginx_pids=("$stack_nginx_pid" $(pgrep -P "$stack_nginx_pid"))
  nginx_before="$(cpu_ticks "${nginx_pids[@]}")"
  serve_before="$(cpu_ticks "${stack_serve_pids[@]}")"
  read -r rps errors _ _ requests <<<"$(wrk_rate "$seconds" 64 "$url$path")"
  printf '%-15s %7.0f %9s %9s %7s\n' "${path#sea/}" "$rps" \
    "$(per_request $(($(cpu_ticks "${nginx_pids[@]}") - nginx_before)) "$requests")" \
    "$(per_request $(($(cpu_ticks "${stack_serve_pids[@]}") - serve_before)) "$requests")" "$errors"
  total_errors=$((total_errors + errors))
done
paired_header
for connections in 16 64; do
  paired_figure "index via process+nginx / nginx, $connections conn" "${url}sea/sea_index.zip" \
    "${url}sea/sea_pdx99.zip" "$connections" ">= 0.80"
done

stop_process() {
  local port
  for port in "${ports[@]}"; do pondrix_serve_kill "$port" TERM; done
}
stored_downloads() { pondrix_counts sea "$STACK_STORE" | cut -d' ' -f2; }
exact_index_count "$url" stored_downloads stop_process serve
[ "$total_errors" -eq 0 ] || fail "errors in the load runs: $total_errors"
bench_verdict
