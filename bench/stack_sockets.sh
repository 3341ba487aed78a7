#!/usr/bin/env bash
# nginx in front of pondrix-content processes on Unix sockets (serve --listen-socket)
# against the same processes on loopback ports: the same build, the same cores, paired
# rounds of likes, the up-to-date catalogue request and the counted index archive
# (handed to nginx to send), judged against 1.0x (the socket no slower than the
# port). Each process on a core of its own, nginx and PostgreSQL on cores of their
# own, wrk on three: as bench/stack_load.sh pins them (BENCH_WRK_CORES,
# BENCH_PROCESS_CORES, BENCH_NGINX_CORES and BENCH_PG_CORES move them, bench/stack.sh).
# Exits 1 on errors; the figures are printed, not asserted.
#
#   bench/stack_sockets.sh [SECONDS]     seconds a run (default 3)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_PROCESSES (default "1 4"); BENCH_CONNECTIONS
# (default 256; the index archive at 16 and 64); BENCH_ROUNDS (default 5);
# BENCH_NGINX_WORKERS (default 8); BENCH_TLS=0 for the site without TLS
# (bench/stack.sh). Needs 15 cores with the default layout, wrk, nginx, openssl, curl,
# python3, taskset and PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source bench/stack.sh

seconds="${1:-3}"
rounds="${BENCH_ROUNDS:-5}"
processes="${BENCH_PROCESSES:-1 4}"
connections="${BENCH_CONNECTIONS:-256}"
workers="${BENCH_NGINX_WORKERS:-8}"
bench_whole_numbers "SECONDS and BENCH_ROUNDS" "$seconds" "$rounds"
bench_need wrk curl openssl python3 pg_config nginx taskset
most=0
for n in $processes; do if [ "$n" -gt "$most" ]; then most="$n"; fi; done
stack_layout "$most"
pondrix_content_tool

pondrix_stack_open
trap pondrix_stack_cleanup EXIT

stack_pg_with_sea "$stack_pg_cores"
wrk_command=(taskset -c "$stack_wrk_cores" wrk)
wrk_threads="$(stack_cores_count "$stack_wrk_cores")"

# front N SOCKETS: N processes (each on its core) behind an nginx of their own; sets url.
front() {
  local count="$1" ports=() port i
  for ((i = 0; i < count; i++)); do
    port="$(stack_free_port)"
    BENCH_SOCKETS="$2" pondrix_serve "$port" "$STACK_STORE" --threads 2 \
      --accel-redirect /.archives/ --trusted-proxy 127.0.0.1 \
      --max-per-ip $((connections * 8)) --max-connections $((connections * 16))
    stack_pin "${stack_process_cores[i]}" "${stack_serve_pids[$port]}"
    ports+=("$port")
  done
  BENCH_SOCKETS="$2" pondrix_nginx_start "$workers" "${ports[@]}"
  stack_pin_nginx "$stack_nginx_cores"
  url="$STACK_URL"
}

echo "nginx ($workers workers) in front of processes on Unix sockets and on loopback ports," \
  "TLS ${BENCH_TLS:-1}; wrk $wrk_threads threads, ${seconds}s a run, $rounds paired rounds;" \
  "$stack_layout_text; load $(cut -d' ' -f1-3 /proc/loadavg)"
total_errors=0
paired_header
for n in $processes; do
  front "$n" 1
  on_sockets="$url"
  front "$n" 0
  on_ports="$url"
  paired_figure "like, $n process(es), $connections conn" \
    "${on_sockets}update_likes.php?block_nm=sea" "${on_ports}update_likes.php?block_nm=sea" \
    "$connections" ">= 1.0"
  paired_figure "up-to-date, $n process(es), $connections conn" \
    "${on_sockets}get_block.php?id=$sea_id" "${on_ports}get_block.php?id=$sea_id" \
    "$connections" ">= 1.0"
  for c in 16 64; do
    paired_figure "index via nginx, $n process(es), $c conn" "${on_sockets}sea/sea_index.zip" \
      "${on_ports}sea/sea_index.zip" "$c" ">= 1.0"
  done
  for pid in "${!stack_nginx_dirs[@]}"; do pondrix_nginx_stop "$pid"; done
  for port in "${!stack_serve_pids[@]}"; do pondrix_serve_kill "$port" TERM; done
done
[ "$total_errors" -eq 0 ] || fail "errors in the load runs: $total_errors"
bench_verdict
