# Sourced by the benchmarks of the full stack (stack_load.sh, stack_mixed_load.sh,
# stack_archives.sh, stack_sockets.sh): a throwaway PostgreSQL cluster on a Unix
# socket, serve processes on fixed loopback ports (or Unix sockets), and the deploy
# kit's nginx site (service/deploy/nginx-site.conf) on loopback ports with a
# self-signed certificate. Everything lives in the folder STACK_WORK
# (pondrix_stack_open); pondrix_stack_cleanup ends what was started and removes it.
# Sourced from the checkout's root, it brings what every stack benchmark uses with it:
# the service helpers and wrk's results.

source scripts/content_service.sh
source bench/wrk_results.sh

stack_pg_bin="$(pg_config --bindir)"
stack_pg=""
stack_nginx_pid=""  # the nginx started last
stack_nginx_started=0
declare -A stack_nginx_dirs=()  # every nginx running, by pid: its folder
declare -A stack_serve_pids=()

# The server refuses to run as root: under root the cluster belongs to "nobody".
stack_as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}

# Starts the cluster with one database "pondrix"; sets STACK_STORE to its URI.
pondrix_pg_start() {
  stack_pg="$(mktemp -d)"  # a folder of its own, since nobody cannot enter STACK_WORK
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$stack_pg"
  (cd "$stack_pg" && stack_as_owner "$stack_pg_bin/initdb" -D data -A trust -U pondrix -E UTF8 \
    --locale=C >initdb.log 2>&1)
  pondrix_pg_up
  "$stack_pg_bin/createdb" -h "$stack_pg" -U pondrix pondrix
  STACK_STORE="postgresql:///pondrix?host=$stack_pg&user=pondrix"
}

pondrix_pg_up() {
  (cd "$stack_pg" && stack_as_owner "$stack_pg_bin/pg_ctl" -D data -l server.log -w -t 60 \
    -o "-k '$stack_pg' -c listen_addresses='' -c max_connections=400 -c shared_buffers=128MB" \
    start >pg_ctl.log)
}

# Stops the server as a crash would (in-flight transactions are lost, committed ones
# are not), and starts it again on the same files after DOWN seconds (default 0).
pondrix_pg_crash_restart() {
  (cd "$stack_pg" && stack_as_owner "$stack_pg_bin/pg_ctl" -D data -m immediate stop >/dev/null)
  sleep "${1:-0}"
  pondrix_pg_up
}

# With BENCH_SOCKETS=1 the processes listen on Unix sockets in the work folder (serve
# --listen-socket), nginx reaches them there, and a process trusted as a proxy at
# 127.0.0.1 is trusted as "unix"; PORT stays a process's name. wrk cannot reach a Unix
# socket, so there is nothing direct to load then.
stack_socket() { echo "$STACK_WORK/serve-$1.sock"; }

# pondrix_serve PORT STORE [OPTIONS...]: a serve process on 127.0.0.1:PORT.
pondrix_serve() {
  local port="$1" store="$2"
  shift 2
  local log="$STACK_WORK/serve-$port-$(date +%s%N).log"  # one per start
  local listen=(--bind 127.0.0.1 --port "$port") options=() option
  for option in "$@"; do options+=("$option"); done
  if [ "${BENCH_SOCKETS:-0}" = 1 ]; then
    listen=(--listen-socket "$(stack_socket "$port")" --listen-socket-mode 666)
    for option in "${!options[@]}"; do
      [ "${options[option]}" = 127.0.0.1 ] && [ "${options[option - 1]:-}" = --trusted-proxy ] &&
        options[option]=unix
    done
  fi
  "$PONDRIX_CONTENT" serve --data "$STACK_WORK/data" --store "$store" "${listen[@]}" \
    "${options[@]}" >"$log" 2>&1 &
  stack_serve_pids[$port]=$!
  pondrix_service_url "$log" "$!" >/dev/null
}

# pondrix_serve_kill PORT [SIGNAL]: ends that process (SIGKILL unless told).
pondrix_serve_kill() {
  local pid="${stack_serve_pids[$1]:-}"
  [ -n "$pid" ] || return 0
  kill "-${2:-KILL}" "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  unset "stack_serve_pids[$1]"
}

# stack_pin CPUS PID...: each process and every thread of it, and what it starts
# later, runs on the cores CPUS only (a list as taskset takes it, "3-8" or "5").
stack_pin() {
  local cpus="$1" pid
  shift
  for pid in "$@"; do taskset -a -pc "$cpus" "$pid" >/dev/null; done
}

# Where each part runs when the parts are pinned apart, as taskset lists ("0-2", "7,9"),
# so that adding a process adds a core as adding a machine would: wrk on
# BENCH_WRK_CORES (default 0-2), process K on the K-th core of BENCH_PROCESS_CORES
# (default one each from the core after wrk's last), nginx on BENCH_NGINX_CORES and
# PostgreSQL on BENCH_PG_CORES (both default to every core after the processes', shared).
# stack_layout MOST [WRK_DEFAULT]: sets stack_wrk_cores, stack_process_cores (an
# array, one core a process, for MOST processes), stack_nginx_cores, stack_pg_cores
# and stack_layout_text (the layout in words); exits 2 when the machine lacks a core
# the layout names or the settings are not taskset lists.
stack_layout() {
  local most="$1" last=$(($(nproc) - 1)) first_process rest name
  stack_wrk_cores="${BENCH_WRK_CORES:-${2:-0-2}}"
  first_process=$(($(stack_cores_last "$stack_wrk_cores") + 1))
  read -r -a stack_process_cores <<<"${BENCH_PROCESS_CORES:-$(seq -s ' ' "$first_process"     $((first_process + most - 1)))}"
  [ "${#stack_process_cores[@]}" -ge "$most" ] ||
    { echo "BENCH_PROCESS_CORES names ${#stack_process_cores[@]} cores for $most processes" >&2; exit 2; }
  rest="$(($(stack_cores_last "${stack_process_cores[*]:0:most}") + 1))-$last"
  stack_nginx_cores="${BENCH_NGINX_CORES:-$rest}"
  stack_pg_cores="${BENCH_PG_CORES:-$rest}"
  for name in "$stack_wrk_cores" "${stack_process_cores[@]:0:most}" "$stack_nginx_cores" \
    "$stack_pg_cores"; do
    taskset -c "$name" true 2>/dev/null ||
      { echo "cores \"$name\": not a taskset list of this machine's $((last + 1)) cores" >&2; exit 2; }
  done
  stack_layout_text="pinned: wrk $stack_wrk_cores, processes ${stack_process_cores[*]:0:most} one each,"
  stack_layout_text+=" nginx $stack_nginx_cores, PostgreSQL $stack_pg_cores"
}

# The highest core of the taskset lists given ("3-6 9" is 9).
stack_cores_last() {
  tr ', ' '\n\n' <<<"$*" | sed 's/.*-//' | sort -n | tail -n 1
}

# The number of cores of a taskset list ("0-2,5" is 4).
stack_cores_count() {
  tr ',' '\n' <<<"$1" | awk -F- 'NF == 2 {n += $2 - $1 + 1; next} NF == 1 {n++} END {print n + 0}'
}

# stack_pin_server CPUS: the PostgreSQL server, its processes now and the backends
# it forks later.
stack_pin_server() {
  local postmaster
  postmaster="$(head -n 1 "$stack_pg/data/postmaster.pid")"
  stack_pin "$1" "$postmaster" $(pgrep -P "$postmaster")
}

# stack_pin_nginx CPUS: nginx's master and workers.
stack_pin_nginx() {
  stack_pin "$1" "$stack_nginx_pid" $(pgrep -P "$stack_nginx_pid")
}

stack_free_port() {
  local port
  for port in $(shuf -i 20000-29999 -n 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
  return 1
}

# pondrix_nginx_start WORKERS PORT...: the deploy kit's site with these upstream
# ports, in a folder of its own, so that several may run side by side; sets
# stack_nginx_pid, STACK_URL (ending in "/") and STACK_CA (the certificate). With
# BENCH_TLS=0 the site's HTTPS server listens without TLS, as behind a load balancer
# that ends TLS itself: the same site less the encryption of every byte. BENCH_SITE
# names another site file in the kit's form (an earlier version, for a before and after).
pondrix_nginx_start() {
  local workers="$1"
  shift
  local dir="$STACK_WORK/nginx-$stack_nginx_started" http_port https_port
  stack_nginx_started=$((stack_nginx_started + 1))
  mkdir -p "$dir/temp"
  http_port="$(stack_free_port)"
  https_port="$(stack_free_port)"
  [ -f "$dir/site.pem" ] || openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 \
    -nodes -days 2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
    -keyout "$dir/site.key" -out "$dir/site.pem" 2>/dev/null
  python3 - "${BENCH_SITE:-$root/service/deploy/nginx-site.conf}" "$dir/site.conf" "$http_port" "$https_port" \
    "$dir" "$STACK_WORK/data/files" "${BENCH_TLS:-1}" "${BENCH_SOCKETS:-0}" "$STACK_WORK" \
    "$@" <<'PY'
import re, sys
site, out, http, https, folder, files, tls, sockets, work = sys.argv[1:10]
ports = sys.argv[10:]
listen = f"listen 127.0.0.1:{https} ssl http2;" if tls == "1" else f"listen 127.0.0.1:{https};"
text = open(site).read()
line = re.compile(r"    server 127\.0\.0\.1:[0-9]+ ([^;\n]*);\n")
first = line.search(text)
where = (lambda p: f"unix:{work}/serve-{p}.sock") if sockets == "1" else (lambda p: f"127.0.0.1:{p}")
servers = "".join(f"    server {where(p)} {first.group(1)};\n" for p in ports)
text = text[:first.start()] + servers + line.sub("", text[first.start():])
for old, new in [("    listen [::]:80;\n", ""), ("    listen [::]:443 ssl http2;\n", ""),
                 ("listen 80;", f"listen 127.0.0.1:{http};"),
                 ("listen 443 ssl http2;", listen),
                 ("/etc/ssl/certs/content.example.org.pem", f"{folder}/site.pem"),
                 ("/etc/ssl/private/content.example.org.key", f"{folder}/site.key"),
                 ("/var/log/nginx/pondrix-content.access.log", f"{folder}/access.log"),
                 ("/var/lib/pondrix-content/main/files", files)]:
    if old not in text:
        sys.exit(f"the site has no {old!r}")
    text = text.replace(old, new)
open(out, "w").write(text)
PY
  local user_line=""
  [ "$(id -u)" -eq 0 ] && user_line="user root;"
  cat >"$dir/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes $workers;
pid $dir/nginx.pid;
error_log $dir/error.log;
events { worker_connections 4096; }
http {
  client_body_temp_path $dir/temp/body;
  proxy_temp_path $dir/temp/proxy;
  fastcgi_temp_path $dir/temp/fastcgi;
  uwsgi_temp_path $dir/temp/uwsgi;
  scgi_temp_path $dir/temp/scgi;
  keepalive_requests 1000000;
  include $dir/site.conf;
}
CONF
  "$(command -v nginx || echo /usr/sbin/nginx)" -c "$dir/nginx.conf" -p "$dir" -e "$dir/error.log" &
  stack_nginx_pid=$!
  stack_nginx_dirs[$stack_nginx_pid]="$dir"
  STACK_CA="$dir/site.pem"
  STACK_URL="https://127.0.0.1:$https_port/"
  [ "${BENCH_TLS:-1}" = 1 ] || STACK_URL="http://127.0.0.1:$https_port/"
  local tries
  for tries in $(seq 1 100); do
    curl -sf --cacert "$STACK_CA" -o /dev/null "${STACK_URL}healthz" && return 0
    sleep 0.1
  done
  echo "nginx did not answer: $(cat "$dir/error.log")" >&2
  return 1
}

# pondrix_nginx_stop [PID]: ends that nginx (the one started last unless told).
pondrix_nginx_stop() {
  local pid="${1:-$stack_nginx_pid}"
  [ -n "$pid" ] || return 0
  pondrix_stop "$pid"
  rm -f "${stack_nginx_dirs[$pid]}/access.log"
  unset "stack_nginx_dirs[$pid]"
  [ "$pid" != "$stack_nginx_pid" ] || stack_nginx_pid=""
}

# pondrix_stack_open: the work folder STACK_WORK, also where paired_figure keeps its
# rounds (work); pondrix_stack_cleanup removes it.
pondrix_stack_open() {
  STACK_WORK="$(mktemp -d)"
  work="$STACK_WORK"
}

# pondrix_publish_sea STORE: the demo package 'sea' published from the work folder's
# data folder to STORE; sets sea_id, its catalogue id (what an up-to-date device asks
# with).
pondrix_publish_sea() {
  "$PONDRIX_CONTENT" add-package --data "$STACK_WORK/data" --store "$1" \
    service/demo/packages/sea >/dev/null
  sea_id="$("$PONDRIX_CONTENT" list --data "$STACK_WORK/data" --store "$1" |
    awk -F'\t' '$2 == "sea" {print $1; exit}')"
}

# Ends everything started and removes the work folder.
pondrix_stack_cleanup() {
  local port pid
  for pid in "${!stack_nginx_dirs[@]}"; do pondrix_nginx_stop "$pid"; done
  for port in "${!stack_serve_pids[@]}"; do pondrix_serve_kill "$port" TERM; done
  if [ -n "$stack_pg" ]; then
    (cd "$stack_pg" && stack_as_owner "$stack_pg_bin/pg_ctl" -D data -m immediate stop \
      >/dev/null 2>&1) || true
    rm -rf "$stack_pg"
  fi
  [ -z "${STACK_WORK:-}" ] || rm -rf "$STACK_WORK"
}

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

# stack_pg_with_sea [CORES]: the cluster started, its server pinned to CORES when given,
# with the demo package 'sea' published (pondrix_pg_start, pondrix_publish_sea).
stack_pg_with_sea() {
  echo "Starting PostgreSQL and publishing the demo package 'sea'..."
  pondrix_pg_start
  [ -z "${1:-}" ] || stack_pin_server "$1"
  pondrix_publish_sea "$STACK_STORE"
}

# stack_check_likes ANSWERED IN_FLIGHT: the store holds every like answered 200 and at
# most IN_FLIGHT more, the requests in flight when the runs ended.
stack_check_likes() {
  local stored
  read -r stored _ <<<"$(pondrix_counts sea "$STACK_STORE")"
  echo "likes answered 200: $1; stored: $stored (at most $2 more may have been in flight)"
  [ "$stored" -ge "$1" ] || fail "$(($1 - stored)) answered likes are not in the store"
  [ "$stored" -le $(($1 + $2)) ] || fail "the store holds more likes than were sent"
}

# stack_paired_scaling KIND URL TARGET: each number N of the list "processes" but its
# first paired with the first (paired_figure, over "connections"): "URL N" prints the
# URL of N processes for KIND, "TARGET N" the ratio N must reach. The likes answered
# and the runs of KIND like are added to likes_answered and likes_runs.
stack_paired_scaling() {
  local kind="$1" url="$2" target="$3" first="${processes%% *}" n before
  for n in $processes; do
    [ "$n" = "$first" ] && continue
    before="$paired_answered"
    paired_figure "$n / $first processes, $kind" "$("$url" "$n")" "$("$url" "$first")" \
      "$connections" ">= $("$target" "$n")"
    if [ "$kind" = like ]; then
      likes_answered=$((likes_answered + paired_answered - before))
      likes_runs=$((likes_runs + 2 * rounds + 1))
    fi
  done
}

# "LIKES DOWNLOADS" of a package as the store holds them.
pondrix_counts() {
  "$PONDRIX_CONTENT" list --data "$STACK_WORK/data" --store "$2" |
    awk -F'\t' -v name="$1" '$2 == name {print $4, $5; exit}'
}
