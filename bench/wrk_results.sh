# Sourced by the load benchmarks: what they need from the machine, what a wrk run's
# output says, and a count of the checks that failed.

# bench_need TOOL...: exits 1 naming the first tool that is not installed.
bench_need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian package: see scripts/deps.sh)" >&2; exit 1; }
  done
}

# bench_whole_numbers WHAT VALUE...: exits 2, naming WHAT and the value, unless every
# VALUE is a whole number.
bench_whole_numbers() {
  local what="$1" value
  shift
  for value in "$@"; do
    case "$value" in '' | *[!0-9]*) echo "$what: \"$value\" is not a whole number" >&2; exit 2 ;; esac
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

# How wrk_rate runs wrk: the command (a script may put taskset before it) and threads.
wrk_command=(wrk)
wrk_threads=2

# "RPS ERRORS P99_MS ANSWERED REQUESTS" of one wrk run of SECONDS over CONNECTIONS on
# URL, ANSWERED the replies with a 2xx or 3xx status, REQUESTS all that wrk completed;
# extra arguments go to wrk.
wrk_rate() {
  local seconds="$1" connections="$2" url="$3" out p99 requests
  out="$(timeout $((seconds + 30)) "${wrk_command[@]}" -t "$wrk_threads" -c "$connections" \
    -d "${seconds}s" --latency "${@:4}" "$url" 2>&1)"
  p99="$(awk '$1 == "99%" {v = $2; u = v; sub(/[a-z]+$/, "", v); sub(/^[0-9.]+/, "", u);
                 m = (u == "us" ? 0.001 : (u == "s" ? 1000 : 1)); printf "%.2f", v * m}' <<<"$out")"
  requests="$(awk '/requests in/ {print $1}' <<<"$out")"
  echo "$(awk '/^Requests\/sec:/ {print $2}' <<<"$out") $(wrk_errors "$out") ${p99:-0}" \
    "$((${requests:-0} - $(wrk_non_2xx "$out"))) ${requests:-0}"
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR ? v[int((NR + 1) / 2)] : 0)}'; }

# The header of the rows paired_figure prints.
paired_header() {
  printf '%-44s %11s %11s %7s %7s %7s %-6s %9s %9s %7s\n' figure ours/s floor/s ratio q1 q3 verdict \
    p99-ours p99-floor errors
}

# paired_figure NAME OURS_URL FLOOR_URL CONNECTIONS TARGET: ROUNDS rounds of SECONDS
# (both set by the caller) of OURS_URL beside FLOOR_URL, in turns first, after a
# warm-up; prints the row that bench/paired.py judges against TARGET (">= 0.90"), adds
# the runs' errors to total_errors and their replies (the warm-up's too) to
# paired_answered. The rounds' files go to the folder WORK. Each run is
# "$paired_rate SECONDS CONNECTIONS URL", which prints wrk_rate's line: a script may
# name a function of its own that takes its own kind of URL.
paired_answered=0
paired_rate=wrk_rate
paired_figure() {
  local name="$1" ours_url="$2" floor_url="$3" connections="$4" target="$5"
  local pairs="$work/pairs.$connections.$RANDOM" round ours floor ours_errors floor_errors
  local ours_p99 floor_p99 ours_ok floor_ok o f r q1 q3 verdict errors=0
  : >"$pairs"
  : >"$pairs.p99"
  read -r _ _ _ ours_ok _ <<<"$("$paired_rate" "$seconds" "$connections" "$ours_url")"
  paired_answered=$((paired_answered + ours_ok))
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then
      read -r ours ours_errors ours_p99 ours_ok _ <<<"$("$paired_rate" "$seconds" "$connections" "$ours_url")"
      read -r floor floor_errors floor_p99 floor_ok _ <<<"$("$paired_rate" "$seconds" "$connections" "$floor_url")"
    else
      read -r floor floor_errors floor_p99 floor_ok _ <<<"$("$paired_rate" "$seconds" "$connections" "$floor_url")"
      read -r ours ours_errors ours_p99 ours_ok _ <<<"$("$paired_rate" "$seconds" "$connections" "$ours_url")"
    fi
    echo "$ours $floor" >>"$pairs"
    echo "$ours_p99 $floor_p99" >>"$pairs.p99"
    errors=$((errors + ours_errors + floor_errors))
    paired_answered=$((paired_answered + ours_ok + floor_ok))
  done
  read -r o f r q1 q3 _ verdict <<<"$(python3 bench/paired.py pairs "$pairs" "$target")"
  printf '%-44s %11s %11s %7s %7s %7s %-6s %9s %9s %7s\n' "$name" "$o" "$f" "$r" "$q1" "$q3" \
    "$verdict" "$(cut -d' ' -f1 "$pairs.p99" | median)" "$(cut -d' ' -f2 "$pairs.p99" | median)" \
    "$errors"
  total_errors=$((total_errors + errors))
}

# counted_run URL PATH BYTES DRAIN_PATH [WRK_OPTIONS...]: a run of SECONDS + 3 (SECONDS
# set by the caller) through bench/counted_load.lua, run as wrk_command runs wrk
# (WRK_OPTIONS, default "-t 2 -c 64"), whose every request for PATH (told by its reply
# of BYTES) is answered before wrk stops; prints "SENT ANSWERED REFUSED".
counted_run() {
  local url="$1" path="$2" bytes="$3" drain="$4" options=(-t 2 -c 64) out
  [ $# -le 4 ] || options=("${@:5}")
  out="$(timeout $((seconds + 40)) "${wrk_command[@]}" "${options[@]}" -d "$((seconds + 3))s" \
    -s bench/counted_load.lua "$url" -- "$path" "$bytes" "$((seconds + 3))" "$drain" 2>&1)"
  grep '^counted ' <<<"$out" | cut -d' ' -f2-
}

# exact_index_count URL STORED STOP START: after the paired rounds, a run (counted_run)
# whose every counted fetch of sea's index archive is answered before wrk stops. The
# process is stopped (STOP) before the run, so that what the rounds counted is written,
# started again (START) and stopped after it, so that the run's own tallies are; STORED
# prints the stored downloads. The stored count must have grown by the fetches answered
# 200, exactly, and every fetch be answered.
exact_index_count() {
  local url="$1" stored="$2" stop="$3" start="$4" before after sent answered refused grew
  "$stop"
  before="$("$stored")"
  "$start"
  read -r sent answered refused <<<"$(counted_run "$url" sea/sea_index.zip "$index_bytes" \
    sea/sea_pdx1.zip)"
  "$stop"
  after="$("$stored")"
  grew=$((after - before))
  echo "exact count: index fetches sent $sent, answered 200 $answered, refused $refused;" \
    "stored downloads $before -> $after (+$grew)"
  [ "${sent:-0}" -gt 0 ] && [ "$sent" -eq "$answered" ] || fail "unanswered or no index fetches"
  [ "$grew" -eq "${answered:-0}" ] || fail "the stored downloads grew by $grew, not $answered"
}
