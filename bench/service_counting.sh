#!/usr/bin/env bash
# What counting downloads costs the content service, on loopback, for one store
# backend: the index archive fetched through the counted path against the very same
# file through the path that counts nothing, at 16 and 64 connections; get_block.php
# alone against get_block.php while index downloads run at a paced rate; then a run
# whose every counted request is answered before wrk stops, after which the service is
# stopped (its tallies written) and the stored downloads must equal the 200 replies
# exactly. Rounds are paired and judged by bench/paired.py. Exits 1 when a check fails
# (errors, a count that differs); the figures are printed, not asserted.
#
#   bench/service_counting.sh [sqlite|postgresql] [SECONDS]   (default sqlite, 3 s a run)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_ROUNDS (default 5); BENCH_THREADS, the service's
# request threads (default 4); BENCH_INDEX_RATE, index downloads a second beside
# get_block.php (default 2000). postgresql starts a throwaway cluster in a temporary
# folder on a Unix socket (as nobody under root). Needs wrk, curl, python3 and, for
# postgresql, the server's programs (Debian: postgresql).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
source bench/wrk_results.sh

backend="${1:-sqlite}"
seconds="${2:-3}"
rounds="${BENCH_ROUNDS:-5}"
threads="${BENCH_THREADS:-4}"
index_rate="${BENCH_INDEX_RATE:-2000}"
case "$backend" in sqlite | postgresql) ;; *) echo "backend: sqlite or postgresql" >&2; exit 2 ;; esac
bench_whole_numbers SECONDS "$seconds"
bench_need wrk curl python3
pondrix_content_tool

work="$(mktemp -d)"
pg=""
service_pid=""
pg_ctl=""
cleanup() {
  pondrix_stop "$service_pid"
  [ -z "$pg_ctl" ] || as_owner "$pg_ctl" -D "$pg/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work" ${pg:+"$pg"}
}
trap cleanup EXIT

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; else "$@"; fi
}

store_args=()
if [ "$backend" = postgresql ]; then
  bindir="$(pg_config --bindir)"
  pg="$(mktemp -d)"  # a folder of its own: the server's owner must reach it
  [ "$(id -u)" -ne 0 ] || chown nobody:nogroup "$pg"
  as_owner "$bindir/initdb" -D "$pg/data" -A trust -U pondrix -E UTF8 --locale=C >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log" >&2; exit 1; }
  pg_ctl="$bindir/pg_ctl"
  as_owner "$pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 \
    -o "-k $pg -c listen_addresses='' -c max_connections=100" start >/dev/null
  as_owner "$bindir/createdb" -h "$pg" -U pondrix bench
  store_args=(--store "postgresql:///bench?host=$pg&user=pondrix")
fi
tool() { "$PONDRIX_CONTENT" "$1" --data "$work/data" "${store_args[@]}" "${@:2}"; }

tool add-package service/demo/packages/sea >/dev/null
# The index archive once more under a question archive's name: the same bytes through
# the path that counts nothing, the floor of the counted one.
files="$work/data/files/sea"
cp "$files/sea_index.zip" "$files/sea_pdx9.zip"
index_bytes="$(stat -c %s "$files/sea_index.zip")"

start_service() {
  "$PONDRIX_CONTENT" serve --data "$work/data" "${store_args[@]}" --port 0 --threads "$threads" \
    --max-per-ip 256 --max-connections 512 >"$work/service.log" 2>&1 &
  service_pid=$!
  url="$(pondrix_service_url "$work/service.log" "$service_pid")"
}
stop_service() {
  pondrix_stop "$service_pid"
  service_pid=""
}
stored_downloads() { tool list | awk -F'\t' '$2 == "sea" {print $5}'; }

total_errors=0
# "RPS ERRORS P99_MS" of one wrk run of the service; extra arguments go to wrk.
load() { wrk_rate "$seconds" "$1" "$2" "${@:3}"; }
judge() { python3 bench/paired.py pairs "$1" "$2"; }

start_service
echo "backend $backend; wrk 2 threads, ${seconds}s a run, $rounds paired rounds; $threads service threads;" \
  "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "index archive: $index_bytes bytes"
paired_header
for connections in 16 64; do
  paired_figure "index counted / uncounted, $connections conn" "${url}sea/sea_index.zip" \
    "${url}sea/sea_pdx9.zip" "$connections" ">= 0.90"
done

# get_block.php with index downloads beside it, paced: each of 16 connections waits
# between its requests so that together they ask about BENCH_INDEX_RATE a second.
cat >"$work/paced.lua" <<LUA
function delay() return $((16 * 1000 / index_rate)) end
LUA
# "GET_BLOCK_RPS ERRORS ARCHIVE_RPS" of get_block.php beside paced fetches of ARCHIVE.
beside() {
  local rps errors archive_rps archive_errors
  load 16 "${url}$1" -s "$work/paced.lua" >"$work/paced.out" &
  local paced_pid=$!
  read -r rps errors _ <<<"$(load 16 "${url}get_block.php?id=")"
  wait "$paced_pid"
  read -r archive_rps archive_errors _ <"$work/paced.out"
  echo "$rps $((errors + archive_errors)) $archive_rps"
}
# Beside the same fetches through the uncounted path too: what the machine takes from
# get_block.php for the fetches themselves, apart from their counting.
: >"$work/block"
: >"$work/block.control"
index_sum=0
for ((round = 1; round <= rounds; round++)); do
  read -r alone alone_errors _ <<<"$(load 16 "${url}get_block.php?id=")"
  read -r counted counted_errors index_rps <<<"$(beside sea/sea_index.zip)"
  read -r uncounted uncounted_errors _ <<<"$(beside sea/sea_pdx9.zip)"
  index_sum="$(awk -v a="$index_sum" -v b="$index_rps" 'BEGIN {print a + b}')"
  echo "$counted $alone" >>"$work/block"
  echo "$counted $uncounted" >>"$work/block.control"
  total_errors=$((total_errors + alone_errors + counted_errors + uncounted_errors))
done
read -r o f r q1 q3 _ verdict <<<"$(judge "$work/block" ">= 0.80")"
printf '%-44s %11s %11s %7s %7s %7s %-6s\n' "get_block beside index downloads / alone" \
  "$o" "$f" "$r" "$q1" "$q3" "$verdict"
read -r o f r q1 q3 _ verdict <<<"$(judge "$work/block.control" ">= 0.80")"
printf '%-44s %11s %11s %7s %7s %7s %-6s\n' "  ... / beside the same fetches uncounted" \
  "$o" "$f" "$r" "$q1" "$q3" "$verdict"
echo "index downloads beside it: $(awk -v s="$index_sum" -v n="$rounds" 'BEGIN {printf "%.0f", s / n}')/s"

exact_index_count "$url" stored_downloads stop_service start_service
[ "$total_errors" -eq 0 ] || fail "errors in the load runs: $total_errors"
bench_verdict
