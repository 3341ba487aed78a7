#!/usr/bin/env bash
# How pondrix-content itself scales out, with no front in the way: 1, 2 and 4 serve
# processes on one throwaway PostgreSQL store, each process on a core of its own and
# each driven directly (plain HTTP, no nginx) by its share of the connections: one wrk
# whose threads are spread over the processes' ports (bench/spread_load.lua), on cores
# of its own. Four requests: the catalogue request of an up-to-date device ("no
# data"), the counts, likes and the counted index archive (the process sends its
# bytes). Through the deploy kit's nginx (bench/stack_load.sh) the front's workers are
# the limit; here only the processes and the store are.
#
# First one run of SECONDS of each request at each number of processes: requests per
# second, p99, and the CPU time the processes and PostgreSQL spent per request. Then
# each number paired with one process, BENCH_ROUNDS rounds of BENCH_ROUND_SECONDS in
# turns, judged by bench/paired.py against 1.9x for two and 0.9x a process beyond
# (3.6x for four). Last, for each number of processes, a run of likes and one of
# index archives whose every request is answered before wrk stops
# (bench/counted_load.lua); the processes are stopped (their download tallies
# written) before and after, and the stored likes and downloads must have grown by
# the 200 replies exactly. Exits 1 on errors or a count that differs; the figures are
# printed, not asserted.
#
#   bench/stack_scale.sh [SECONDS]     seconds of each single run (default 5)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_CONNECTIONS, in all (default 256); BENCH_THREADS,
# each process's request threads (default 2); BENCH_PROCESSES (default "1 2 4", the
# first the one the others are paired with); BENCH_ROUNDS (default 5),
# BENCH_ROUND_SECONDS (default 3); BENCH_KINDS (default "up-to-date counts like
# index"); the cores as bench/stack.sh lays them out, here with wrk on 0-5 unless
# BENCH_WRK_CORES says otherwise (processes next, one each, PostgreSQL on the rest);
# BENCH_WRK_THREADS (default one a core of wrk's, rounded up to a multiple of the
# processes, so that each process has as many threads on it). Needs wrk, curl,
# taskset and PostgreSQL 15's server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source bench/stack.sh

seconds="${1:-5}"
rounds="${BENCH_ROUNDS:-5}"
round_seconds="${BENCH_ROUND_SECONDS:-3}"
connections="${BENCH_CONNECTIONS:-256}"
threads="${BENCH_THREADS:-2}"
processes="${BENCH_PROCESSES:-1 2 4}"
read -r -a kinds <<<"${BENCH_KINDS:-up-to-date counts like index}"
bench_whole_numbers "SECONDS, BENCH_ROUNDS, BENCH_ROUND_SECONDS and BENCH_CONNECTIONS" \
  "$seconds" "$rounds" "$round_seconds" "$connections"
bench_need wrk curl python3 pg_config taskset
most=0
for n in $processes; do if [ "$n" -gt "$most" ]; then most="$n"; fi; done
stack_layout "$most" 0-5
wrk_cores="$(stack_cores_count "$stack_wrk_cores")"
wrk_command=(taskset -c "$stack_wrk_cores" wrk)
pondrix_content_tool

pondrix_stack_open
trap pondrix_stack_cleanup EXIT

stack_pg_with_sea "$stack_pg_cores"
index_bytes="$(stat -c %s "$STACK_WORK/data/files/sea/sea_index.zip")"

# The processes, each on its core, as a deployment runs them (service/deploy/serve.env:
# the access log at warning) but with no proxy: every connection comes from 127.0.0.1.
ports=()
for ((i = 0; i < most; i++)); do ports+=("$(stack_free_port)"); done
start_processes() {
  local i
  for ((i = 0; i < most; i++)); do
    pondrix_serve "${ports[i]}" "$STACK_STORE" --threads "$threads" --access-log warning \
      --max-per-ip $((connections * 2)) --max-connections $((connections * 4))
    stack_pin "${stack_process_cores[i]}" "${stack_serve_pids[${ports[i]}]}"
  done
}
stop_processes() {
  local port
  for port in "${ports[@]}"; do pondrix_serve_kill "$port" TERM; done
}
start_processes

declare -A paths=([up-to-date]="get_block.php?id=$sea_id" [counts]="get_count_like_downloads.php"
  [like]="update_likes.php?block_nm=sea" [index]="sea/sea_index.zip")

# wrk's threads for N processes: one a core of wrk's, rounded up to a multiple of N.
threads_for() {
  local n="$1" t="${BENCH_WRK_THREADS:-$wrk_cores}"
  echo $(((t + n - 1) / n * n))
}

# spread_rate SECONDS CONNECTIONS N:PATH: wrk_rate's line for PATH on the first N
# processes, each reached directly by its share of the connections.
spread_rate() {
  local n="${3%%:*}" path="${3#*:}"
  WRK_PORTS="${ports[*]:0:n}" wrk_threads="$(threads_for "$n")" \
    wrk_rate "$1" "$2" "http://127.0.0.1:${ports[0]}/$path" -s bench/spread_load.lua
}
paired_rate=spread_rate

# The CPU time (clock ticks) of the serve processes and of PostgreSQL's server and
# backends so far.
serve_ticks() { cpu_ticks "${stack_serve_pids[@]}"; }
server_ticks() {
  local postmaster
  postmaster="$(head -n 1 "$stack_pg/data/postmaster.pid")"
  cpu_ticks "$postmaster" $(pgrep -P "$postmaster")
}

echo "wrk on $wrk_cores cores, $connections connections in all, over HTTP to the processes" \
  "directly; $threads threads per process; $(nproc) cores, $stack_layout_text;" \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
total_errors=0
likes_answered=0
likes_runs=0

# A warm-up fills the processes' caches and opens their store connections.
for n in $processes; do spread_rate 2 "$connections" "$n:${paths[up-to-date]}" >/dev/null; done

echo
echo "One run of ${seconds}s each, for what each part spends on a request:"
printf '%-9s %-11s %11s %9s %7s %7s %9s %7s\n' processes request "req/s" p99 ratio \
  "us serve" "postgres" errors
declare -A base=()
for kind in "${kinds[@]}"; do
  for n in $processes; do
    serve_before="$(serve_ticks)"
    server_before="$(server_ticks)"
    read -r rps errors p99 answered requests <<<"$(spread_rate "$seconds" "$connections" \
      "$n:${paths[$kind]}")"
    serve_us="$(per_request $(($(serve_ticks) - serve_before)) "$requests")"
    server_us="$(per_request $(($(server_ticks) - server_before)) "$requests")"
    base[$kind]="${base[$kind]:-$rps}"
    total_errors=$((total_errors + errors))
    if [ "$kind" = like ]; then
      likes_answered=$((likes_answered + answered))
      likes_runs=$((likes_runs + 1))
    fi
    printf '%-9s %-11s %11s %9s %7s %7s %9s %7s\n' "$n" "$kind" "$rps" "${p99}ms" \
      "$(awk -v a="$rps" -v b="${base[$kind]}" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
      "$serve_us" "$server_us" "$errors"
  done
done

# The scaling: each number of processes beside the first number, in turns.
first="${processes%% *}"
target_for() {
  awk -v n="$1" -v f="$first" 'BEGIN {r = n / f; printf "%.2f", (r == 2 ? 1.9 : 0.9 * r)}'
}
echo
echo "Paired with $first process(es): $rounds rounds of ${round_seconds}s each, $connections connections:"
seconds="$round_seconds"
paired_header
spread_url() { echo "$1:${paths[$kind]}"; }
for kind in "${kinds[@]}"; do stack_paired_scaling "$kind" spread_url target_for; done

# Every like answered so far is in the store; at most the requests in flight when a
# run ended are there besides.
stack_check_likes "$likes_answered" $((connections * likes_runs))

# The exact counts: the processes stopped before (what the rounds tallied is written)
# and after (what these runs tallied), every counted request answered before wrk stops.
like_bytes="$(curl -s -o /dev/null -w '%{size_download}' \
  "http://127.0.0.1:${ports[0]}/${paths[like]}")"
echo
for n in $processes; do
  stop_processes
  read -r likes_before downloads_before <<<"$(pondrix_counts sea "$STACK_STORE")"
  start_processes
  options=(-t "$(threads_for "$n")" -c "$connections")
  read -r like_sent like_answered like_refused <<<"$(WRK_PORTS="${ports[*]:0:n}" counted_run \
    "http://127.0.0.1:${ports[0]}/" "${paths[like]}" "$like_bytes" "${paths[up-to-date]}" \
    "${options[@]}")"
  read -r index_sent index_answered index_refused <<<"$(WRK_PORTS="${ports[*]:0:n}" counted_run \
    "http://127.0.0.1:${ports[0]}/" "${paths[index]}" "$index_bytes" sea/sea_pdx1.zip \
    "${options[@]}")"
  stop_processes
  read -r likes_after downloads_after <<<"$(pondrix_counts sea "$STACK_STORE")"
  echo "exact count, $n process(es): likes sent $like_sent, answered 200 $like_answered," \
    "refused $like_refused, stored +$((likes_after - likes_before)); index fetches sent" \
    "$index_sent, answered 200 $index_answered, refused $index_refused, stored downloads" \
    "+$((downloads_after - downloads_before))"
  [ "${like_sent:-0}" -gt 0 ] && [ "$like_sent" -eq "$like_answered" ] &&
    [ "${index_sent:-0}" -gt 0 ] && [ "$index_sent" -eq "$index_answered" ] ||
    fail "$n process(es): unanswered or no counted requests"
  [ $((likes_after - likes_before)) -eq "${like_answered:-0}" ] ||
    fail "$n process(es): the stored likes grew by $((likes_after - likes_before)), not $like_answered"
  [ $((downloads_after - downloads_before)) -eq "${index_answered:-0}" ] ||
    fail "$n process(es): the stored downloads grew by $((downloads_after - downloads_before)), not $index_answered"
done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$total_errors" -eq 0 ] || fail "errors: $total_errors"
bench_verdict
