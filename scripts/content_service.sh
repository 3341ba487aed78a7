# Sourced by the scripts that run `pondrix-content serve --port 0`: the service
# announces its address in one line "listening on http://HOST:PORT/BASE" once it
# accepts connections.

# Prints the announced base URL (ending in "/") from LOG, waiting up to SECONDS
# (default 10) while the process PID runs; prints the log and fails otherwise.
pondrix_service_url() {
  local log="$1" pid="$2" seconds="${3:-10}" url="" tries
  for ((tries = seconds * 10; tries > 0; tries--)); do
    # The log may not be there yet: the process opens it once it runs.
    url="$(sed -n 's/^listening on \(http:[^ ]*\).*/\1/p' "$log" 2>/dev/null | head -n 1 || true)"
    [ -n "$url" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$url" ]; then
    echo "The content service did not start:" >&2
    cat "$log" >&2
    return 1
  fi
  case "$url" in */) echo "$url" ;; *) echo "$url/" ;; esac
}

# Ends a process this script started (nothing when PID is empty) and reaps it.
pondrix_stop() {
  [ -n "${1:-}" ] || return 0
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Makes sure PONDRIX_CONTENT names a built pondrix-content: the one given in the
# environment, or a Release build in BUILD (default build/bench-service).
pondrix_content_tool() {
  [ -n "${PONDRIX_CONTENT:-}" ] && return 0
  local build="${1:-build/bench-service}"
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPONDRIX_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" --target pondrix-content >/dev/null
  PONDRIX_CONTENT="$build/service/pondrix-content"
}
