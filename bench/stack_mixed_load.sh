#!/usr/bin/env bash
# Mixed load on the full stack, on loopback: wrk keeps 64 connections busy with the
# app's requests in rotation (bench/mixed_load.lua) through the deploy kit's nginx site
# (HTTPS). With the PostgreSQL store (the default) two serve processes stand behind
# nginx; a quarter into the run one of them is killed (SIGKILL) and started again five
# seconds later on its port, and half-way PostgreSQL is stopped as a crash would stop
# it and started again two seconds later. A poller asks /healthz through nginx five
# times a second.
#
# Checks: no answered like is lost and no counted download but the killed process's
# last flush window (the store's counts grew by at least the likes, and the index
# fetches answered 200 less a second of them, less the index archives a process
# logged as served uncounted while the store refused the count); while one process
# was away the other answered every health check; the health checks reported the
# database's outage and recovered from it. A request that met a dying process is sent to the
# other by nginx, so a count that the dying process had committed is counted again:
# the excess is printed, bounded by the connections. With BENCH_STORE=sqlite, one
# process on SQLite behind nginx and no faults: the counts must equal the answers and
# nothing may fail. Prints the figures; exits 1 when a check fails.
#
#   bench/stack_mixed_load.sh [SECONDS]     seconds of load (default 60, at least 30)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_STORE (postgresql or sqlite); BENCH_CONNECTIONS
# (default 64); BENCH_THREADS, wrk's threads and each process's request threads
# (default 4); BENCH_NGINX_WORKERS (default 4); BENCH_TLS=0 for the site without TLS,
# BENCH_SOCKETS=1 for the processes on Unix sockets (bench/stack.sh); BENCH_PIN=1 for
# wrk, each process (the restarted one too), nginx and PostgreSQL on cores of their own
# as bench/stack.sh lays them out (BENCH_WRK_CORES and the others; default 0, not
# pinned).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source bench/stack.sh

seconds="${1:-${BENCH_MIXED_SECONDS:-60}}"
store_kind="${BENCH_STORE:-postgresql}"
connections="${BENCH_CONNECTIONS:-64}"
threads="${BENCH_THREADS:-4}"
workers="${BENCH_NGINX_WORKERS:-4}"
pin="${BENCH_PIN:-0}"
bench_whole_numbers SECONDS "$seconds"
[ "$seconds" -ge 30 ] || { echo "SECONDS must be at least 30" >&2; exit 2; }
case "$store_kind" in postgresql | sqlite) ;; *) echo "BENCH_STORE: postgresql or sqlite" >&2; exit 2 ;; esac
bench_need wrk curl openssl python3 pg_config
pondrix_content_tool
wrk_run=(wrk)
layout="not pinned"
if [ "$pin" = 1 ]; then
  stack_layout 2
  wrk_run=(taskset -c "$stack_wrk_cores" wrk)
  layout="$stack_layout_text"
fi

# serve_on I: the I-th process on its port, on its core when pinned.
serve_on() {
  pondrix_serve "${ports[$1]}" "$store" --threads "$threads" \
    --max-per-ip $((connections * 2)) --max-connections $((connections * 4))
  [ "$pin" = 0 ] || stack_pin "${stack_process_cores[$1]}" "${stack_serve_pids[${ports[$1]}]}"
}

package=sea
pondrix_stack_open
poller_pid=""
cleanup() {
  pondrix_stop "$poller_pid"
  pondrix_stack_cleanup
}
trap cleanup EXIT

if [ "$store_kind" = postgresql ]; then
  echo "Starting PostgreSQL..."
  pondrix_pg_start
  [ "$pin" = 0 ] || stack_pin_server "$stack_pg_cores"
  store="$STACK_STORE"
  process_count=2
else
  store="sqlite:$STACK_WORK/data/content.sqlite"
  process_count=1
fi
echo "Publishing the demo package '$package'..."
pondrix_publish_sea "$store"
ports=()
for ((i = 0; i < process_count; i++)); do
  ports+=("$(stack_free_port)")
  serve_on "$i"
done
pondrix_nginx_start "$workers" "${ports[@]}"
[ "$pin" = 0 ] || stack_pin_nginx "$stack_nginx_cores"

index_bytes="$(stat -c %s "$STACK_WORK/data/files/$package/${package}_index.zip")"
question_bytes="$(stat -c %s "$STACK_WORK/data/files/$package/${package}_pdx1.zip")"
read -r likes_before downloads_before <<<"$(pondrix_counts "$package" "$store")"

# "SECONDS_SINCE_START STATUS" per health check, bounded by the run's length.
start="$(date +%s.%N)"
poll_health() {
  local until=$(($(date +%s) + seconds))
  while [ "$(date +%s)" -lt "$until" ]; do
    local status
    status="$(curl -s -o /dev/null -w '%{http_code}' --max-time 2 --cacert "$STACK_CA" \
      "${STACK_URL}healthz" || true)"
    echo "$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN {printf "%.1f", n - s}') $status"
    sleep 0.2
  done >"$STACK_WORK/health.log"
}
poll_health &
poller_pid=$!

echo "wrk: $threads threads, $connections connections, ${seconds}s, over ${STACK_URL%%:*}; $process_count" \
  "process(es) of $threads threads on $store_kind; $(nproc) cores, $layout; load average $(cut -d' ' -f1-3 /proc/loadavg)"
timeout $((seconds + 60)) "${wrk_run[@]}" -t "$threads" -c "$connections" -d "${seconds}s" \
  -s bench/mixed_load.lua "$STACK_URL" -- "$package" "$index_bytes" "$question_bytes" "$seconds" \
  >"$STACK_WORK/wrk.out" 2>&1 &
wrk_pid=$!

kill_at=$((seconds / 4))
back_at=$((kill_at + 5))
pg_at=$((seconds / 2))
at() { sleep "$(awk -v s="$start" -v n="$(date +%s.%N)" -v t="$1" 'BEGIN {d = s + t - n; print (d > 0 ? d : 0)}')"; }
if [ "$store_kind" = postgresql ]; then
  at "$kill_at"
  echo "$(date -u +%T) killing the process on ${ports[0]}"
  pondrix_serve_kill "${ports[0]}" KILL
  at "$back_at"
  serve_on 0
  echo "$(date -u +%T) the process on ${ports[0]} is back"
  at "$pg_at"
  echo "$(date -u +%T) restarting PostgreSQL"
  pg_down="$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN {printf "%.1f", n - s}')"
  pondrix_pg_crash_restart 2
  pg_up="$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN {printf "%.1f", n - s}')"
  echo "$(date -u +%T) PostgreSQL is back (${pg_down}s to ${pg_up}s into the run)"
fi
wait "$wrk_pid" || true
wait "$poller_pid" || true
poller_pid=""
out="$(cat "$STACK_WORK/wrk.out")"
read -r likes_after downloads_after <<<"$(pondrix_counts "$package" "$store")"
wrk_summary "$out"

declare -A answered sent refused
wrk_kinds "$out"
refused_all=0
for kind in "${!answered[@]}"; do
  refused_all=$((refused_all + refused[$kind]))
  [ "${answered[$kind]}" -gt 0 ] || fail "no $kind request was answered"
done
[ "${#answered[@]}" -eq 5 ] || fail "wrk did not report the five kinds: $out"
unknown="$(awk '/^unknown / {print $2}' <<<"$out")"
socket_errors="$(wrk_socket_errors "$out")"
non_2xx="$(wrk_non_2xx "$out")"
echo "socket errors: $socket_errors; non-2xx or 3xx: $non_2xx; answers of no kind (error pages): ${unknown:-?}"

likes_grew=$((likes_after - likes_before))
downloads_grew=$((downloads_after - downloads_before))
# A process serves an index archive whose count the store refused (the database is
# away) uncounted, and logs it: such a reply was never a counted download.
uncounted="$(cat "$STACK_WORK"/serve-*.log | grep -c "download of $package not counted" || true)"
counted_answers=$((${answered[index]:-0} - uncounted))
echo "likes: +$likes_grew stored, ${answered[like]:-0} answered 200 (excess $((likes_grew - ${answered[like]:-0})))"
echo "downloads: +$downloads_grew stored, ${answered[index]:-0} answered 200, of them $uncounted" \
  "served uncounted while the store failed (excess $((downloads_grew - counted_answers)))"
[ "$likes_grew" -ge "${answered[like]:-0}" ] || fail "answered likes were lost"
# Downloads are tallied in memory and written within a second: the process killed
# outright loses what it tallied in its last window, at most a second of its index
# fetches, bounded here by a second of the whole stack's. No other loss is allowed.
window_loss=0
[ "$store_kind" = postgresql ] && window_loss=$(((${answered[index]:-0} + seconds - 1) / seconds))
echo "downloads the killed process may have lost with its last window: at most $window_loss"
[ "$downloads_grew" -ge $((counted_answers - window_loss)) ] || fail "counted downloads were lost"

health_total="$(wc -l <"$STACK_WORK/health.log")"
echo "health checks: $health_total; by status: $(awk '{n[$2]++} END {for (s in n) printf "%s x%d ", s, n[s]}' "$STACK_WORK/health.log")"
if [ "$store_kind" = postgresql ]; then
  # While one process was away (a second of margin at each end) the other answered.
  away_bad="$(awk -v a="$((kill_at + 1))" -v b="$((back_at - 1))" '$1 >= a && $1 <= b && $2 != 200' \
    "$STACK_WORK/health.log" | wc -l)"
  away_all="$(awk -v a="$((kill_at + 1))" -v b="$((back_at - 1))" '$1 >= a && $1 <= b' \
    "$STACK_WORK/health.log" | wc -l)"
  echo "health checks while one process was away: $away_all, not 200: $away_bad"
  [ "$away_all" -gt 0 ] && [ "$away_bad" -eq 0 ] || fail "the remaining process did not answer every health check"
  outage="$(awk -v a="$pg_down" -v b="$pg_up" '$1 >= a && $1 <= b + 1 && $2 == 503' \
    "$STACK_WORK/health.log" | wc -l)"
  recovered="$(awk -v b="$pg_up" '$1 > b + 2 && $2 == 200' "$STACK_WORK/health.log" | wc -l)"
  echo "health checks reporting the database's outage (503): $outage; 200 after it: $recovered"
  [ "$outage" -gt 0 ] || fail "no health check reported the database's outage"
  [ "$recovered" -gt 0 ] || fail "the health checks did not recover"
  excess_bound=$((connections + unknown + refused_all + non_2xx + socket_errors))
  [ $((likes_grew + downloads_grew - ${answered[like]:-0} - counted_answers)) -le "$excess_bound" ] ||
    fail "more counts than requests that could have been counted"
else
  [ "$likes_grew" -eq "${answered[like]:-0}" ] || fail "the likes grew by $likes_grew"
  [ "$downloads_grew" -eq "${answered[index]:-0}" ] || fail "the downloads grew by $downloads_grew"
  [ "$socket_errors" -eq 0 ] && [ "$non_2xx" -eq 0 ] && [ "${unknown:-1}" -eq 0 ] &&
    [ "$refused_all" -eq 0 ] || fail "requests failed without any fault"
fi

bench_verdict
