#!/usr/bin/env bash
# Mixed load on the content service, on loopback: wrk keeps 64 connections busy with
# the app's requests in rotation (catalogue, counters, like, index archive, question
# archive) and counts per kind the requests answered 200 (bench/mixed_load.lua). Then
# it checks that nothing failed (no socket error, no status but 200) and that the like
# and download counters the service reports grew by exactly the likes and index
# fetches answered. Prints the figures; exits 1 when a check fails.
#
#   bench/service_mixed_load.sh [SECONDS]     seconds of load (default 60, at least 5;
#                                             also $BENCH_MIXED_SECONDS)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_CONNECTIONS (default 64); BENCH_THREADS, wrk's
# threads and the service's request threads (default 4). Needs wrk, curl and python3.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
source bench/wrk_results.sh

seconds="${1:-${BENCH_MIXED_SECONDS:-60}}"
connections="${BENCH_CONNECTIONS:-64}"
threads="${BENCH_THREADS:-4}"
bench_whole_numbers SECONDS "$seconds"
# The last seconds of the run only drain (see mixed_load.lua).
[ "$seconds" -ge 5 ] || { echo "SECONDS must be at least 5" >&2; exit 2; }

bench_need wrk curl python3
pondrix_content_tool

package=sea
work="$(mktemp -d)"
service_pid=""
cleanup() {
  pondrix_stop "$service_pid"
  rm -rf "$work"
}
trap cleanup EXIT

echo "Publishing the demo package '$package'..."
"$PONDRIX_CONTENT" add-package --data "$work/data" "service/demo/packages/$package" >/dev/null
"$PONDRIX_CONTENT" serve --data "$work/data" --bind 127.0.0.1 --port 0 --threads "$threads" \
  --max-per-ip $((connections * 2)) --max-connections $((connections * 4)) >"$work/service.log" 2>&1 &
service_pid=$!
url="$(pondrix_service_url "$work/service.log" "$service_pid")"

index_bytes="$(stat -c %s "$work/data/files/$package/${package}_index.zip")"
question_bytes="$(stat -c %s "$work/data/files/$package/${package}_pdx1.zip")"
if [ "$index_bytes" -eq "$question_bytes" ]; then
  echo "the two archives are of one size: their answers cannot be told apart" >&2
  exit 1
fi

# "LIKES DOWNLOADS" of the package, as the service reports them.
counters() {
  curl -sf "${url}get_count_like_downloads.php" | python3 -c '
import json, sys
for record in json.load(sys.stdin):
    if record.get("id_name") == sys.argv[1]:
        print(int(record["like"]), int(record["download"]))
        break
else:
    sys.exit("no counter record of " + sys.argv[1])
' "$package"
}

read -r likes_before downloads_before <<<"$(counters)"
echo "wrk: $threads threads, $connections connections, ${seconds}s; $threads service threads; $(nproc) cores"
out="$(timeout $((seconds + 60)) wrk -t "$threads" -c "$connections" -d "${seconds}s" \
  -s bench/mixed_load.lua "$url" -- "$package" "$index_bytes" "$question_bytes" "$seconds" 2>&1)"
# Downloads are written within a second of their reply and the replies read the counts
# again within another: wait for them, for a bound far beyond both.
for _ in $(seq 1 50); do
  read -r likes_after downloads_after <<<"$(counters)"
  grep -q "^kind index [0-9]* $((downloads_after - downloads_before)) " <<<"$out" && break
  sleep 0.2
done
wrk_summary "$out"

declare -A answered sent refused
wrk_kinds "$out"
for kind in "${!answered[@]}"; do
  [ "${refused[$kind]}" -eq 0 ] || fail "${refused[$kind]} $kind requests answered with a status but 200"
  [ "${answered[$kind]}" -gt 0 ] || fail "no $kind request was answered"
  # Counting requests stop before the end, so each of them has had its answer.
  case "$kind" in like | index)
    [ "${answered[$kind]}" -eq "${sent[$kind]}" ] ||
      fail "$((sent[$kind] - answered[$kind])) $kind requests unanswered" ;;
  esac
done
[ "${#answered[@]}" -eq 5 ] || fail "wrk did not report the five kinds: $out"
unknown="$(awk '/^unknown / {print $2}' <<<"$out")"
[ "${unknown:-1}" -eq 0 ] || fail "${unknown:-?} answers of no known kind"

socket_errors="$(wrk_socket_errors "$out")"
non_2xx="$(wrk_non_2xx "$out")"
echo "socket errors: $socket_errors; non-2xx or 3xx: $non_2xx"
[ "$socket_errors" -eq 0 ] || fail "socket errors: $socket_errors"
[ "$non_2xx" -eq 0 ] || fail "non-2xx or 3xx answers: $non_2xx"

likes_grew=$((likes_after - likes_before))
downloads_grew=$((downloads_after - downloads_before))
echo "likes: $likes_before -> $likes_after (+$likes_grew), like requests answered: ${answered[like]:-0}"
echo "downloads: $downloads_before -> $downloads_after (+$downloads_grew), index fetches answered: ${answered[index]:-0}"
[ "$likes_grew" -eq "${answered[like]:-0}" ] || fail "the likes grew by $likes_grew"
[ "$downloads_grew" -eq "${answered[index]:-0}" ] || fail "the downloads grew by $downloads_grew"

bench_verdict
