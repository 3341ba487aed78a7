#!/usr/bin/env bash
# Throughput of the full stack on loopback: the deploy kit's nginx site (HTTPS) in
# front of 1, 2 and 4 pondrix-content processes sharing one PostgreSQL store, loaded by
# wrk with the whole catalogue (as the app asks for it, and compressed, as a browser
# does), an up-to-date device's catalogue request, the counts and likes.
#
# First one run of SECONDS of each request for each number of processes: requests per
# second, the 99th percentile latency, the ratio to one process behind nginx (the row
# "1 direct" is that process without nginx, plain HTTP, for what nginx costs), and the
# CPU time nginx and the processes spent per request. Then the scaling: each number of
# processes paired with one, BENCH_ROUNDS rounds of BENCH_ROUND_SECONDS each in turns,
# judged by bench/paired.py against 1.6x for two and 2.8x for four (1 + 0.6 for each
# process added). On a shared machine a run's rate moves by half from one minute to the
# next, so only rounds taken in turns give a ratio. There must be no errors (socket
# errors and replies but 2xx: the script exits 1 if there are), and at the end the
# store must hold at least every like answered 200, and at most those plus the
# requests wrk left in flight when each run ended.
#
# On one machine the load, the front, the processes and the database share the cores.
# So that adding a process adds cores, as adding a machine would, each part is held to
# cores of its own (BENCH_PIN=1, the default with 15 cores or more): by default wrk on
# the first three, each process on one core of its own (the same core for the same
# process whatever the number), nginx and PostgreSQL on the rest, one nginx worker a
# core. The two share them since each run loads one of them: the catalogue is answered
# from the processes' memory, a like costs nginx little. BENCH_WRK_CORES,
# BENCH_PROCESS_CORES, BENCH_NGINX_CORES and BENCH_PG_CORES move them (bench/stack.sh),
# for a bigger machine or parts kept apart.
#
#   bench/stack_load.sh [SECONDS]     seconds of each single run (default 5)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_CONNECTIONS (default 256: with 64 in flight a
# like waits on its group commit, not on a busy process, so more processes would only
# share the same few requests); BENCH_THREADS, each process's request threads (default
# 2 when pinned, else 4); BENCH_PROCESSES (default "1 2 4", the first the one the
# others are paired with); BENCH_ROUNDS (default 5), BENCH_ROUND_SECONDS (default 3);
# BENCH_NGINX_WORKERS (default: a worker for each of nginx's cores when pinned, else
# 4); BENCH_WRK_THREADS (default 3); BENCH_PIN (1 or 0); BENCH_TLS=0 for the site
# without TLS, BENCH_SOCKETS=1 for the processes on Unix sockets (bench/stack.sh; no
# "1 direct" row then); BENCH_KINDS, the requests to load (default
# "catalogue catalogue-gzip up-to-date counts like").
# Needs wrk, nginx, openssl, curl, python3, taskset and PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source bench/stack.sh

seconds="${1:-5}"
rounds="${BENCH_ROUNDS:-5}"
round_seconds="${BENCH_ROUND_SECONDS:-3}"
connections="${BENCH_CONNECTIONS:-256}"
processes="${BENCH_PROCESSES:-1 2 4}"
wrk_threads="${BENCH_WRK_THREADS:-3}"  # wrk_rate's too (bench/wrk_results.sh)
cores="$(nproc)"
pin="${BENCH_PIN:-$([ "$cores" -ge 15 ] && echo 1 || echo 0)}"
bench_whole_numbers "SECONDS, BENCH_ROUNDS and BENCH_ROUND_SECONDS" "$seconds" "$rounds" \
  "$round_seconds"
bench_need wrk curl openssl python3 pg_config taskset
pondrix_content_tool

most=0
for n in $processes; do if [ "$n" -gt "$most" ]; then most="$n"; fi; done
if [ "$pin" = 1 ]; then
  stack_layout "$most"
  [ "$(stack_cores_count "$stack_nginx_cores")" -ge 2 ] ||
    { echo "BENCH_PIN=1 needs two cores or more for nginx ($stack_nginx_cores)" >&2; exit 2; }
  threads="${BENCH_THREADS:-2}"
  workers="${BENCH_NGINX_WORKERS:-$(stack_cores_count "$stack_nginx_cores")}"
  wrk_run=(taskset -c "$stack_wrk_cores" wrk)
  layout="$stack_layout_text"
else
  threads="${BENCH_THREADS:-4}"
  workers="${BENCH_NGINX_WORKERS:-4}"
  wrk_run=(wrk)
  layout="not pinned"
fi
wrk_command=("${wrk_run[@]}")  # how wrk_rate runs wrk (bench/wrk_results.sh)

pondrix_stack_open
trap pondrix_stack_cleanup EXIT

stack_pg_with_sea "$([ "$pin" = 0 ] || echo "$stack_pg_cores")"

# "RPS P99 ANSWERED ERRORS NGINX_US SERVE_US" of one wrk run on URL, with the further
# wrk arguments given: P99 in milliseconds, the CPU of nginx and of the serve
# processes per request.
load() {
  local nginx_pids nginx_before serve_before rps errors p99 answered requests
  nginx_pids=()
  [ -n "$stack_nginx_pid" ] && nginx_pids=("$stack_nginx_pid" $(pgrep -P "$stack_nginx_pid"))
  nginx_before="$(cpu_ticks "${nginx_pids[@]}")"
  serve_before="$(cpu_ticks "${stack_serve_pids[@]}")"
  read -r rps errors p99 answered requests <<<"$(wrk_rate "$seconds" "$connections" "$@")"
  echo "$rps ${p99}ms $answered $errors" \
    "$(per_request $(($(cpu_ticks "${nginx_pids[@]}") - nginx_before)) "$requests")" \
    "$(per_request $(($(cpu_ticks "${stack_serve_pids[@]}") - serve_before)) "$requests")"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

# The requests loaded, by name: the whole catalogue (what a new install asks for,
# 170 KB of pictures), the same accepting gzip (what the browser app asks for), the
# catalogue of a device that holds every package (the id of the last one: "no data",
# what every visit of an up-to-date app asks), the likes and downloads of every package
# (asked for on the same visits) and a like.
read -r -a kinds <<<"${BENCH_KINDS:-catalogue catalogue-gzip up-to-date counts like}"
declare -A paths=([catalogue]="get_block.php?id=" [catalogue-gzip]="get_block.php?id="
  [up-to-date]="get_block.php?id=$sea_id" [counts]="get_count_like_downloads.php"
  [like]="update_likes.php?block_nm=sea")
declare -A accepted_encodings=([catalogue-gzip]="gzip, deflate, br")

# The wrk arguments of a request KIND: its headers.
kind_args() {
  [ -z "${accepted_encodings[$1]:-}" ] || printf '%s\n' -H "Accept-Encoding: ${accepted_encodings[$1]}"
}
declare -A base=()

# Loads every kind on BASE_URL and prints a row each, PROCESSES in the first column
# (a ratio to the first figures of nginx in front of one process unless DIRECT).
load_kinds() {
  local name="$1" url="$2" direct="${3:-}" kind rps p99 ok errors ngx srv shown_ratio args
  for kind in "${kinds[@]}"; do
    mapfile -t args < <(kind_args "$kind")
    read -r rps p99 ok errors ngx srv <<<"$(load "$url${paths[$kind]}" "${args[@]}")"
    [ "$kind" = like ] && likes_answered=$((likes_answered + ok))
    [ "$kind" = like ] && likes_runs=$((likes_runs + 1))
    total_errors=$((total_errors + errors))
    if [ -n "$direct" ]; then
      shown_ratio=- ngx=-
    else
      base[$kind]="${base[$kind]:-$rps}"
      shown_ratio="$(ratio "$rps" "${base[$kind]}")"
    fi
    printf '%-9s %-14s %11s %9s %6s %9s %7s %7s\n' "$name" "$kind" "$rps" "$p99" \
      "$shown_ratio" "$ngx" "$srv" "$errors"
  done
}

echo "wrk: $wrk_threads threads, $connections connections, over" \
  "$([ "${BENCH_TLS:-1}" = 1 ] && echo HTTPS || echo HTTP); $threads threads per process;" \
  "$workers nginx workers; $cores cores, $layout; load average $(cut -d' ' -f1-3 /proc/loadavg)"
total_errors=0
likes_answered=0
likes_runs=0

# The processes, each on its core, and one nginx for each number of them, in front of
# the first so many: every number is at hand, so that the rounds below can take turns.
ports=()
for ((i = 0; i < most; i++)); do
  port="$(stack_free_port)"
  # Every front keeps connections to the first process, all from the one address.
  pondrix_serve "$port" "$STACK_STORE" --threads "$threads" \
    --max-per-ip $((connections * 8)) --max-connections $((connections * 16))
  [ "$pin" = 1 ] && stack_pin "${stack_process_cores[i]}" "${stack_serve_pids[$port]}"
  ports+=("$port")
done

echo
echo "One run of ${seconds}s each, for what each part spends on a request:"
printf '%-9s %-14s %11s %9s %6s %9s %7s %7s\n' processes request "req/s" p99 ratio \
  "us nginx" "serve" errors
if [ "${BENCH_SOCKETS:-0}" != 1 ]; then  # wrk reaches no Unix socket
  timeout 20 "${wrk_run[@]}" -t 2 -c "$connections" -d 2s \
    "http://127.0.0.1:${ports[0]}/get_block.php?id=" >/dev/null
  load_kinds "1 direct" "http://127.0.0.1:${ports[0]}/" direct
fi

declare -A fronts=() front_pids=()
for n in $processes; do
  pondrix_nginx_start "$workers" "${ports[@]:0:n}"
  [ "$pin" = 1 ] && stack_pin_nginx "$stack_nginx_cores"
  fronts[$n]="$STACK_URL"
  front_pids[$n]="$stack_nginx_pid"
  # A warm-up fills the processes' caches and nginx's kept-alive connections.
  timeout 20 "${wrk_run[@]}" -t 2 -c "$connections" -d 2s "${STACK_URL}get_block.php?id=" >/dev/null
done

for n in $processes; do
  stack_nginx_pid="${front_pids[$n]}"
  load_kinds "$n" "${fronts[$n]}"
done

# The scaling itself: each number of processes beside one process, in turns, so that
# what else the machine does moves both alike; the ratio's spread is over the rounds.
first="${processes%% *}"
front_url() { echo "${fronts[$1]}${paths[$kind]}"; }
target_for() { awk -v n="$1" -v f="$first" 'BEGIN {print 1 + 0.6 * (n / f - 1)}'; }
echo
echo "Paired with $first process(es): $rounds rounds of ${round_seconds}s each:"
seconds="$round_seconds"
paired_header
for kind in "${kinds[@]}"; do
  mapfile -t args < <(kind_args "$kind")
  wrk_command=("${wrk_run[@]}" "${args[@]}")
  stack_paired_scaling "$kind" front_url target_for
done

stack_check_likes "$likes_answered" $((connections * likes_runs))
[ "$total_errors" -eq 0 ] || fail "errors: $total_errors"
bench_verdict
