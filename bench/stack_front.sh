#!/usr/bin/env bash
# What the front costs: the deploy kit's nginx site against an earlier version of it
# (BENCH_SITE_BEFORE, a site file in the kit's form, e.g. from git show), both in front
# of the same pondrix-content processes on one throwaway PostgreSQL store, on the same
# cores, the processes run as the kit runs them (serve.env: --accel-redirect, trusted
# proxy, access log at warning). Five requests: the up-to-date catalogue request, the
# counts, likes, the counted index archive (a process counts it, nginx sends it) and
# the same bytes under a question archive's name (nginx alone, as bench/stack_archives.sh
# has it).
#
# First one run of SECONDS of each request through each site: requests per second, the
# CPU time nginx and the processes spent per request, and their quotient, the front
# cores a process core needs for that request. Then the site against the one before,
# BENCH_ROUNDS paired rounds of BENCH_ROUND_SECONDS each, judged against 1.0x (no
# slower). Exits 1 on errors; the figures are printed, not asserted.
#
#   BENCH_SITE_BEFORE=FILE bench/stack_front.sh [SECONDS]     (default 5)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_PROCESSES, how many (default 4); BENCH_THREADS,
# each process's request threads (default 2); BENCH_CONNECTIONS (default 256);
# BENCH_ROUNDS (default 5), BENCH_ROUND_SECONDS (default 3); BENCH_NGINX_WORKERS
# (default one a core of nginx's); BENCH_TLS=0 for the site without TLS (bench/stack.sh);
# the cores as bench/stack.sh lays them out, here by default wrk on 0-2, the processes
# one each next, nginx on the four cores after them and PostgreSQL on the three after
# those. Needs wrk, nginx, openssl, curl, python3, taskset and PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source bench/stack.sh

seconds="${1:-5}"
rounds="${BENCH_ROUNDS:-5}"
round_seconds="${BENCH_ROUND_SECONDS:-3}"
process_count="${BENCH_PROCESSES:-4}"
threads="${BENCH_THREADS:-2}"
connections="${BENCH_CONNECTIONS:-256}"
before_site="${BENCH_SITE_BEFORE:-}"
bench_whole_numbers "SECONDS, BENCH_ROUNDS, BENCH_ROUND_SECONDS and BENCH_PROCESSES" "$seconds" \
  "$rounds" "$round_seconds" "$process_count"
[ -f "$before_site" ] || { echo "BENCH_SITE_BEFORE must name the earlier site file" >&2; exit 2; }
bench_need wrk curl openssl python3 pg_config nginx taskset
after_processes=$((3 + process_count))
: "${BENCH_NGINX_CORES:=$after_processes-$((after_processes + 3))}"
: "${BENCH_PG_CORES:=$((after_processes + 4))-$((after_processes + 6))}"
stack_layout "$process_count"
workers="${BENCH_NGINX_WORKERS:-$(stack_cores_count "$stack_nginx_cores")}"
wrk_command=(taskset -c "$stack_wrk_cores" wrk)
wrk_threads="$(stack_cores_count "$stack_wrk_cores")"
pondrix_content_tool

pondrix_stack_open
trap pondrix_stack_cleanup EXIT

stack_pg_with_sea "$stack_pg_cores"

ports=()
for ((i = 0; i < process_count; i++)); do
  port="$(stack_free_port)"
  pondrix_serve "$port" "$STACK_STORE" --threads "$threads" --trusted-proxy 127.0.0.1 \
    --accel-redirect /.archives/ --access-log warning \
    --max-per-ip $((connections * 8)) --max-connections $((connections * 16))
  stack_pin "${stack_process_cores[i]}" "${stack_serve_pids[$port]}"
  ports+=("$port")
done

# The two fronts, each with its workers on nginx's cores; only one is loaded at a time.
declare -A front_urls=() front_pids=()
for site in after before; do
  if [ "$site" = before ]; then
    BENCH_SITE="$before_site" pondrix_nginx_start "$workers" "${ports[@]}"
  else
    pondrix_nginx_start "$workers" "${ports[@]}"
  fi
  stack_pin_nginx "$stack_nginx_cores"
  front_urls[$site]="$STACK_URL"
  front_pids[$site]="$stack_nginx_pid"
  timeout 20 "${wrk_command[@]}" -t 2 -c "$connections" -d 2s "${STACK_URL}get_block.php?id=$sea_id" \
    >/dev/null
done

kinds=(up-to-date counts like index file)
# The index archive's bytes where nginx serves question archives itself.
cp "$STACK_WORK/data/files/sea/sea_index.zip" "$STACK_WORK/data/files/sea/sea_pdx99.zip"
declare -A paths=([up-to-date]="get_block.php?id=$sea_id" [counts]="get_count_like_downloads.php"
  [like]="update_likes.php?block_nm=sea" [index]="sea/sea_index.zip"
  [file]="sea/sea_pdx99.zip")

echo "$process_count process(es) of $threads threads behind $workers nginx workers, over" \
  "$([ "${BENCH_TLS:-1}" = 1 ] && echo HTTPS || echo HTTP); wrk $wrk_threads threads," \
  "$connections connections; $(nproc) cores, $stack_layout_text;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
total_errors=0
echo
echo "One run of ${seconds}s each (us: CPU microseconds a request; front cores a process core needs):"
printf '%-7s %-11s %11s %9s %9s %9s %7s\n' site request "req/s" "us nginx" "us serve" "cores" errors
for kind in "${kinds[@]}"; do
  for site in after before; do
    nginx_pids=("${front_pids[$site]}" $(pgrep -P "${front_pids[$site]}"))
    nginx_before="$(cpu_ticks "${nginx_pids[@]}")"
    serve_before="$(cpu_ticks "${stack_serve_pids[@]}")"
    read -r rps errors _ _ requests <<<"$(wrk_rate "$seconds" "$connections" \
      "${front_urls[$site]}${paths[$kind]}")"
    nginx_us="$(per_request $(($(cpu_ticks "${nginx_pids[@]}") - nginx_before)) "$requests")"
    serve_us="$(per_request $(($(cpu_ticks "${stack_serve_pids[@]}") - serve_before)) "$requests")"
    printf '%-7s %-11s %11s %9s %9s %9s %7s\n' "$site" "$kind" "$rps" "$nginx_us" "$serve_us" \
      "$(awk -v a="$nginx_us" -v b="$serve_us" 'BEGIN {print (b > 0 ? sprintf("%.1f", a / b) : "-")}')" \
      "$errors"
    total_errors=$((total_errors + errors))
  done
done

echo
echo "The site against the one before: $rounds rounds of ${round_seconds}s each:"
seconds="$round_seconds"
paired_header
for kind in "${kinds[@]}"; do
  paired_figure "site / before, $kind" "${front_urls[after]}${paths[$kind]}" \
    "${front_urls[before]}${paths[$kind]}" "$connections" ">= 1.0"
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$total_errors" -eq 0 ] || fail "errors: $total_errors"
bench_verdict
