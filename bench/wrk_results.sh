# Sourced by the load benchmarks: what they need from the machine, what a wrk run's
# output says, and a count of the checks that failed.

# bench_need TOOL...: exits 1 naming the first tool that is not installed.
bench_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian package: see scripts/deps.sh)" >&2; exit 1; }
  done
}

# Requests of wrk's OUTPUT that failed on the socket (connect, read, write, timeout).
wrk_socket_errors() {
  awk '/Socket errors:/ {gsub(",", ""); n += $4 + $6 + $8 + $10} END {print n + 0}' <<<"$1"
}

# Replies of wrk's OUTPUT with a status but 2xx or 3xx.
wrk_non_2xx() {
  awk '/Non-2xx or 3xx responses:/ {n += $5} END {print n + 0}' <<<"$1"
}

# Every request of wrk's OUTPUT that did not end in a 2xx or 3xx reply.
wrk_errors() {
  echo $(($(wrk_socket_errors "$1") + $(wrk_non_2xx "$1")))
}

# wrk's own summary lines of OUTPUT: requests, rate, bytes, latency.
wrk_summary() {
  grep -E '^(Running| +[0-9]+ requests|Requests/sec|Transfer/sec|  Latency)' <<<"$1" || true
}

# The per-kind lines "kind KIND SENT ANSWERED REFUSED" that bench/mixed_load.lua
# prints, shown as a table; fills the associative arrays answered, sent and refused
# (declared by the caller) by kind.
wrk_kinds() {
  local kind kind_sent ok kind_refused
  printf '%-10s %10s %10s %10s\n' kind sent answered refused
  while read -r _ kind kind_sent ok kind_refused; do
    printf '%-10s %10s %10s %10s\n' "$kind" "$kind_sent" "$ok" "$kind_refused"
    answered[$kind]="$ok"
    sent[$kind]="$kind_sent"
    refused[$kind]="$kind_refused"
  done < <(grep '^kind ' <<<"$1")
}

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Exits 1 when a check failed, else says that all passed.
bench_verdict() {
  if [ "$failures" -ne 0 ]; then
    echo "failed checks: $failures" >&2
    exit 1
  fi
  echo "all checks passed"
}
