#!/usr/bin/env bash
# Throughput of the full stack on loopback: the deploy kit's nginx site (HTTPS) in
# front of 1, 2 and 4 pondrix-content processes sharing one PostgreSQL store. For each
# number of processes wrk loads the whole catalogue, an up-to-date device's catalogue
# request and likes for SECONDS each; the table gives requests per second, the 99th
# percentile latency, the ratio to one process behind nginx (the row "1 direct" is
# that process without nginx, plain HTTP, for what nginx costs), the CPU time nginx
# and the processes spent per request, and the errors (socket errors and replies but
# 2xx; there must be none: the script exits 1 if there are). At the end the store must
# hold at least every like answered 200, and at most those plus the requests wrk left
# in flight when each run ended.
#
# On one machine the load, the front, the processes and the database share the cores.
# So that adding a process adds cores, as adding a machine would, each part is held to
# cores of its own (BENCH_PIN=1, the default with 15 cores or more): wrk on the first
# three, each process on one core of its own (the same core for the same process
# whatever the number), nginx and PostgreSQL on the rest, one nginx worker a core. The
# two share them since each run loads one of them: the catalogue is answered from the
# processes' memory, a like costs nginx little.
#
#   bench/stack_load.sh [SECONDS]     seconds of load per run (default 10)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_CONNECTIONS (default 256: with 64 in flight a
# like waits on its group commit, not on a busy process, so more processes would only
# share the same few requests); BENCH_THREADS, each process's request threads (default
# 2 when pinned, else 4); BENCH_PROCESSES (default "1 2 4"); BENCH_NGINX_WORKERS
# (default: a worker for each of nginx's cores when pinned, else 4); BENCH_WRK_THREADS
# (default 3); BENCH_PIN (1 or 0); BENCH_TLS=0 for the site without TLS (bench/stack.sh).
# Needs wrk, nginx, openssl, curl, python3, taskset and PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
source bench/stack.sh
source bench/wrk_results.sh

seconds="${1:-10}"
connections="${BENCH_CONNECTIONS:-256}"
processes="${BENCH_PROCESSES:-1 2 4}"
wrk_threads="${BENCH_WRK_THREADS:-3}"
cores="$(nproc)"
pin="${BENCH_PIN:-$([ "$cores" -ge 15 ] && echo 1 || echo 0)}"
case "$seconds" in '' | *[!0-9]*) echo "SECONDS must be a whole number" >&2; exit 2 ;; esac
bench_need wrk curl openssl python3 pg_config taskset
pondrix_content_tool

most=0
for n in $processes; do if [ "$n" -gt "$most" ]; then most="$n"; fi; done
if [ "$pin" = 1 ]; then
  first_process_core=3
  nginx_cores="$((first_process_core + most))-$((cores - 1))"
  [ $((cores - first_process_core - most)) -ge 2 ] ||
    { echo "BENCH_PIN=1 needs $((first_process_core + most + 2)) cores" >&2; exit 2; }
  threads="${BENCH_THREADS:-2}"
  workers="${BENCH_NGINX_WORKERS:-$((cores - first_process_core - most))}"
  wrk_run=(taskset -c 0-2 wrk)
  layout="pinned: wrk 0-2, processes $first_process_core-$((first_process_core + most - 1)) one each, nginx and PostgreSQL $nginx_cores"
else
  threads="${BENCH_THREADS:-4}"
  workers="${BENCH_NGINX_WORKERS:-4}"
  wrk_run=(wrk)
  layout="not pinned"
fi

STACK_WORK="$(mktemp -d)"
cleanup() {
  pondrix_stack_cleanup
  rm -rf "$STACK_WORK"
}
trap cleanup EXIT

echo "Starting PostgreSQL and publishing the demo package 'sea'..."
pondrix_pg_start
[ "$pin" = 1 ] && stack_pin_server "$nginx_cores"
"$PONDRIX_CONTENT" add-package --data "$STACK_WORK/data" --store "$STACK_STORE" \
  service/demo/packages/sea >/dev/null

# CPU time (user and system, in clock ticks) of the processes PID... so far.
cpu_ticks() {
  local total=0 pid
  for pid in "$@"; do
    total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# Microseconds of CPU per request from ticks spent over REQUESTS.
per_request() {
  awk -v t="$1" -v n="$2" -v hz="$(getconf CLK_TCK)" 'BEGIN {printf "%.0f", (n > 0 ? t * 1e6 / hz / n : 0)}'
}

# "RPS P99 ANSWERED ERRORS NGINX_US SERVE_US" of one wrk run on URL: P99 as wrk prints
# it (e.g. 12.34ms), the CPU of nginx and of the serve processes per request.
load() {
  local out requests nginx_pids nginx_before serve_before
  nginx_pids=()
  [ -n "$stack_nginx_pid" ] && nginx_pids=("$stack_nginx_pid" $(pgrep -P "$stack_nginx_pid"))
  nginx_before="$(cpu_ticks "${nginx_pids[@]}")"
  serve_before="$(cpu_ticks "${stack_serve_pids[@]}")"
  out="$(timeout $((seconds + 30)) "${wrk_run[@]}" -t "$wrk_threads" -c "$connections" \
    -d "${seconds}s" --latency "$1" 2>&1)"
  requests="$(awk '/requests in/ {print $1}' <<<"$out")"
  echo "$(awk '/^Requests\/sec:/ {print $2}' <<<"$out") $(awk '$1 == "99%" {print $2}' <<<"$out")" \
    "$((${requests:-0} - $(wrk_non_2xx "$out"))) $(wrk_errors "$out")" \
    "$(per_request $(($(cpu_ticks "${nginx_pids[@]}") - nginx_before)) "${requests:-0}")" \
    "$(per_request $(($(cpu_ticks "${stack_serve_pids[@]}") - serve_before)) "${requests:-0}")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

# The requests loaded, by name: the whole catalogue (what a new install asks for,
# 170 KB of pictures), the catalogue of a device that holds every package (the id of
# the last one: "no data", what every visit of an up-to-date app asks) and a like.
sea_id="$("$PONDRIX_CONTENT" list --data "$STACK_WORK/data" --store "$STACK_STORE" |
  awk -F'\t' '$2 == "sea" {print $1; exit}')"
kinds=(catalogue up-to-date like)
declare -A paths=([catalogue]="get_block.php?id=" [up-to-date]="get_block.php?id=$sea_id"
  [like]="update_likes.php?block_nm=sea")
declare -A base=()

# Loads every kind on BASE_URL and prints a row each, PROCESSES in the first column
# (a ratio to the first figures of nginx in front of one process unless DIRECT).
load_kinds() {
  local name="$1" url="$2" direct="${3:-}" kind rps p99 ok errors ngx srv shown_ratio
  for kind in "${kinds[@]}"; do
    read -r rps p99 ok errors ngx srv <<<"$(load "$url${paths[$kind]}")"
    [ "$kind" = like ] && likes_answered=$((likes_answered + ok))
    [ "$kind" = like ] && runs=$((runs + 1))
    total_errors=$((total_errors + errors))
    if [ -n "$direct" ]; then
      shown_ratio=- ngx=-
    else
      base[$kind]="${base[$kind]:-$rps}"
      shown_ratio="$(ratio "$rps" "${base[$kind]}")"
    fi
    printf '%-9s %-11s %11s %9s %6s %9s %7s %7s\n' "$name" "$kind" "$rps" "$p99" \
      "$shown_ratio" "$ngx" "$srv" "$errors"
  done
}

echo "wrk: $wrk_threads threads, $connections connections, ${seconds}s per run, over" \
  "$([ "${BENCH_TLS:-1}" = 1 ] && echo HTTPS || echo HTTP); $threads threads per process;" \
  "$workers nginx workers; $cores cores, $layout; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-9s %-11s %11s %9s %6s %9s %7s %7s\n' processes request "req/s" p99 ratio \
  "us nginx" "serve" errors
total_errors=0
likes_answered=0
runs=0
for n in $processes; do
  ports=()
  for ((i = 0; i < n; i++)); do
    port="$(stack_free_port)"
    pondrix_serve "$port" "$STACK_STORE" --threads "$threads" \
      --max-per-ip $((connections * 2)) --max-connections $((connections * 4))
    [ "$pin" = 1 ] && stack_pin "$((first_process_core + i))" "${stack_serve_pids[$port]}"
    ports+=("$port")
  done
  if [ "$n" = "${processes%% *}" ] && [ "$n" = 1 ]; then
    # The one process without nginx, for what nginx costs.
    direct="http://127.0.0.1:${ports[0]}/"
    timeout 20 wrk -t 2 -c "$connections" -d 2s "${direct}get_block.php?id=" >/dev/null
    load_kinds "1 direct" "$direct" direct
  fi
  pondrix_nginx_start "$workers" "${ports[@]}"
  [ "$pin" = 1 ] && stack_pin_nginx "$nginx_cores"
  # A warm-up fills the processes' caches and nginx's kept-alive connections.
  timeout 20 wrk -t 2 -c "$connections" -d 2s "${STACK_URL}get_block.php?id=" >/dev/null
  load_kinds "$n" "$STACK_URL"
  pondrix_nginx_stop
  for port in "${ports[@]}"; do pondrix_serve_kill "$port" TERM; done
done

read -r likes_stored _ <<<"$(pondrix_counts sea "$STACK_STORE")"
echo "likes answered 200: $likes_answered; stored: $likes_stored (at most $((connections * runs)) more may have been in flight)"
[ "$likes_stored" -ge "$likes_answered" ] ||
  fail "$((likes_answered - likes_stored)) answered likes are not in the store"
[ "$likes_stored" -le $((likes_answered + connections * runs)) ] ||
  fail "the store holds more likes than were sent"
[ "$total_errors" -eq 0 ] || fail "errors: $total_errors"
bench_verdict
