#!/usr/bin/env bash
# Throughput of the full stack on loopback: the deploy kit's nginx site (HTTPS) in
# front of 1, 2 and 4 pondrix-content processes sharing one PostgreSQL store. For each
# number of processes wrk loads the catalogue (get_block.php) and then likes
# (update_likes.php) for SECONDS each; the table gives requests per second, the 99th
# percentile latency, the ratio to one process behind nginx (the row "1 direct" is
# that process without nginx, plain HTTP, for what nginx costs) and the errors (socket
# errors and replies but 2xx; there must be none: the script exits 1 if there are).
# At the end the store must hold at least every like answered 200, and at most those
# plus the requests wrk left in flight when each run ended.
#
#   bench/stack_load.sh [SECONDS]     seconds of load per run (default 10)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_CONNECTIONS (default 64); BENCH_THREADS, each
# process's request threads (default 4); BENCH_PROCESSES (default "1 2 4");
# BENCH_NGINX_WORKERS (default 4); BENCH_WRK_THREADS (default 4); BENCH_TLS=0 for the
# site without TLS (bench/stack.sh).
# Needs wrk, nginx, openssl, curl, python3 and PostgreSQL 15's server from Debian.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
source bench/stack.sh

seconds="${1:-10}"
connections="${BENCH_CONNECTIONS:-64}"
threads="${BENCH_THREADS:-4}"
processes="${BENCH_PROCESSES:-1 2 4}"
workers="${BENCH_NGINX_WORKERS:-4}"
wrk_threads="${BENCH_WRK_THREADS:-4}"
case "$seconds" in '' | *[!0-9]*) echo "SECONDS must be a whole number" >&2; exit 2 ;; esac
for tool in wrk curl openssl python3 pg_config; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done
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

# "RPS P99 ANSWERED ERRORS" of one wrk run; P99 as wrk prints it (e.g. 12.34ms).
load() {
  local out rps p99 requests non_2xx socket_errors
  out="$(timeout $((seconds + 30)) wrk -t "$wrk_threads" -c "$connections" -d "${seconds}s" \
    --latency "$1" 2>&1)"
  rps="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  p99="$(awk '$1 == "99%" {print $2}' <<<"$out")"
  requests="$(awk '/requests in/ {print $1}' <<<"$out")"
  non_2xx="$(awk '/Non-2xx or 3xx responses:/ {n += $5} END {print n + 0}' <<<"$out")"
  socket_errors="$(awk '/Socket errors:/ {gsub(",", ""); n += $4 + $6 + $8 + $10} END {print n + 0}' <<<"$out")"
  echo "${rps:-0} ${p99:-?} $((${requests:-0} - non_2xx)) $((non_2xx + socket_errors))"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }

echo "wrk: $wrk_threads threads, $connections connections, ${seconds}s per run, over $([ "${BENCH_TLS:-1}" = 1 ] && echo HTTPS || echo HTTP);" \
  "$threads threads per process; $workers nginx workers; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-9s %12s %10s %7s %12s %10s %7s %7s\n' processes catalogue/s p99 ratio likes/s p99 ratio errors
total_errors=0
likes_answered=0
runs=0
base_catalogue=""
base_likes=""
for n in $processes; do
  ports=()
  for ((i = 0; i < n; i++)); do
    port="$(stack_free_port)"
    pondrix_serve "$port" "$STACK_STORE" --threads "$threads" \
      --max-per-ip $((connections * 2)) --max-connections $((connections * 4))
    ports+=("$port")
  done
  pondrix_nginx_start "$workers" "${ports[@]}"
  # A warm-up fills the processes' caches and nginx's kept-alive connections.
  timeout 20 wrk -t 2 -c "$connections" -d 2s "${STACK_URL}get_block.php?id=" >/dev/null
  if [ "$n" = "${processes%% *}" ] && [ "$n" = 1 ]; then
    # The one process without nginx, for what nginx costs.
    direct="http://127.0.0.1:${ports[0]}/"
    read -r direct_catalogue direct_catalogue_p99 _ direct_errors <<<"$(load "${direct}get_block.php?id=")"
    read -r direct_likes direct_likes_p99 direct_ok direct_like_errors <<<"$(load "${direct}update_likes.php?block_nm=sea")"
    likes_answered=$((likes_answered + direct_ok))
    runs=$((runs + 1))
    total_errors=$((total_errors + direct_errors + direct_like_errors))
    printf '%-9s %12s %10s %7s %12s %10s %7s %7s\n' "1 direct" "$direct_catalogue" \
      "$direct_catalogue_p99" - "$direct_likes" "$direct_likes_p99" - \
      $((direct_errors + direct_like_errors))
  fi
  read -r catalogue_rps catalogue_p99 _ catalogue_errors <<<"$(load "${STACK_URL}get_block.php?id=")"
  read -r likes_rps likes_p99 likes_ok likes_errors <<<"$(load "${STACK_URL}update_likes.php?block_nm=sea")"
  likes_answered=$((likes_answered + likes_ok))
  runs=$((runs + 1))
  base_catalogue="${base_catalogue:-$catalogue_rps}"
  base_likes="${base_likes:-$likes_rps}"
  errors=$((catalogue_errors + likes_errors))
  total_errors=$((total_errors + errors))
  printf '%-9s %12s %10s %7s %12s %10s %7s %7s\n' "$n" "$catalogue_rps" "$catalogue_p99" \
    "$(ratio "$catalogue_rps" "$base_catalogue")" "$likes_rps" "$likes_p99" \
    "$(ratio "$likes_rps" "$base_likes")" "$errors"
  pondrix_nginx_stop
  for port in "${ports[@]}"; do pondrix_serve_kill "$port" TERM; done
done

read -r likes_stored _ <<<"$(pondrix_counts sea "$STACK_STORE")"
echo "likes answered 200: $likes_answered; stored: $likes_stored (at most $((connections * runs)) more may have been in flight)"
failed=0
if [ "$likes_stored" -lt "$likes_answered" ]; then
  echo "FAIL: $((likes_answered - likes_stored)) answered likes are not in the store" >&2
  failed=1
fi
if [ "$likes_stored" -gt $((likes_answered + connections * runs)) ]; then
  echo "FAIL: the store holds more likes than were sent" >&2
  failed=1
fi
if [ "$total_errors" -ne 0 ]; then
  echo "FAIL: errors: $total_errors" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "errors: 0"
exit "$failed"
