#!/usr/bin/env bash
# Load on the content service beside nginx serving the very same bodies as static
# files, both on loopback, in one run: requests per second for the catalogue, the
# counters and two archive fetches, the ratio service/nginx, and the errors of each
# (there must be none: the script exits 1 if there are).
#
#   bench/service_load.sh [SECONDS]     seconds of load per endpoint and server (default 5)
#
# Environment: PONDRIX_CONTENT, a built pondrix-content (otherwise a Release build is
# made in build/bench-service); BENCH_CONNECTIONS (default 32); BENCH_THREADS, the
# service's request threads and nginx's workers (default 4).
# Needs wrk, nginx-light, imagemagick and curl from Debian.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
source bench/wrk_results.sh

seconds="${1:-5}"
connections="${BENCH_CONNECTIONS:-32}"
threads="${BENCH_THREADS:-4}"
bench_whole_numbers SECONDS "$seconds"

nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"
bench_need wrk convert curl "$nginx_bin"

pondrix_content_tool

work="$(mktemp -d)"
service_pid=""
nginx_pid=""
cleanup() {
  pondrix_stop "$service_pid"
  pondrix_stop "$nginx_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# One package of two questions, with pictures of about the weight of children's
# drawings: smooth colour fields, PNGs in 16 colours.
picture() {
  local seed="$1" width="${2%x*}" height="${2#*x}" file="$3" colours=()
  [ "${file##*.}" = png ] && colours=(-colors 16)
  convert -seed "$seed" -size "$((width / 10))x$((height / 10))" plasma: \
    -resize "${width}x${height}!" "${colours[@]}" "$file"
}
make_author_folder() {
  local dir="$1"
  mkdir -p "$dir"
  echo '{"name": "sea"}' >"$dir/package.json"
  picture 1 569x627 "$dir/list.png"
  for n in 1 2; do
    local q="$dir/q$n"
    mkdir -p "$q"
    echo "Why is the sea salty, and why is it wet? ($n)" >"$q/question.txt"
    picture "1$n" 140x140 "$q/index.png"
    picture "2$n" 768x1024 "$q/bg.jpg"
    picture "3$n" 768x924 "$q/question.png"
    for k in 1 2 3 4 5 6; do picture "4$n$k" 768x824 "$q/pondrix$k.png"; done
    picture "5$n" 150x150 "$q/pondrix1_small.png"
    picture "6$n" 520x834 "$q/pondrix1_large.jpg"
    picture "7$n" 768x5000 "$q/truth.jpg"
  done
}

free_port() {
  local port
  for port in $(shuf -i 20000-29999 -n 200); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return 0; }
  done
  return 1
}

wait_for_http() {
  for _ in $(seq 1 100); do
    curl -sf -o /dev/null "$1" && return 0
    sleep 0.1
  done
  echo "no answer from $1" >&2
  return 1
}

echo "Preparing the data folder and the static copy..."
make_author_folder "$work/source/sea"
"$PONDRIX_CONTENT" add-package --data "$work/data" "$work/source/sea" >/dev/null
"$PONDRIX_CONTENT" add-question --data "$work/data" "Draw why cats purr" >/dev/null

"$PONDRIX_CONTENT" serve --data "$work/data" --port 0 --threads "$threads" \
  --max-per-ip $((connections * 2)) --max-connections $((connections * 4)) >"$work/service.log" 2>&1 &
service_pid=$!
service_url="$(pondrix_service_url "$work/service.log" "$service_pid")"

# nginx serves the bodies the service gives, under the same paths.
www="$work/www"
mkdir -p "$www/sea" "$work/nginx-temp"
curl -sf "${service_url}get_block.php?id=" -o "$www/get_block.php"
curl -sf "${service_url}get_count_like_downloads.php" -o "$www/get_count_like_downloads.php"
cp "$work/data/files/sea/"*.zip "$www/sea/"
nginx_port="$(free_port)"
user_line=""
[ "$(id -u)" -eq 0 ] && user_line="user root;"
cat >"$work/nginx.conf" <<CONF
$user_line
worker_processes $threads;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 1000000;
  types { application/json php; application/zip zip; }
  client_body_temp_path $work/nginx-temp/body;
  proxy_temp_path $work/nginx-temp/proxy;
  fastcgi_temp_path $work/nginx-temp/fastcgi;
  uwsgi_temp_path $work/nginx-temp/uwsgi;
  scgi_temp_path $work/nginx-temp/scgi;
  server {
    listen 127.0.0.1:$nginx_port;
    root $www;
  }
}
CONF
"$nginx_bin" -c "$work/nginx.conf" -p "$work" -e "$work/nginx-error.log" &
nginx_pid=$!
nginx_url="http://127.0.0.1:$nginx_port/"
wait_for_http "${nginx_url}get_block.php"

# Requests per second and errors (socket errors plus non-2xx replies) of one run.
load() {
  local out rps errors
  out="$(timeout $((seconds + 30)) wrk -t 2 -c "$connections" -d "${seconds}s" "$1" 2>&1)"
  rps="$(awk '/^Requests\/sec:/ {print $2}' <<<"$out")"
  errors="$(wrk_errors "$out")"
  echo "${rps:-0} $errors"
}

endpoints=("get_block.php?id=" "get_count_like_downloads.php" "sea/sea_pdx1.zip" "sea/sea_index.zip")
echo "wrk: 2 threads, $connections connections, ${seconds}s per run; $threads server threads; $(nproc) cores"
printf '%-30s %10s %12s %12s %8s %14s %12s\n' endpoint bytes service/s nginx/s ratio service-errors nginx-errors
total_errors=0
for endpoint in "${endpoints[@]}"; do
  static="${endpoint%%\?*}"
  bytes="$(stat -c %s "$www/$static")"
  load "$service_url$endpoint" >/dev/null  # warm-ups, not counted
  load "$nginx_url$static" >/dev/null
  read -r service_rps service_errors <<<"$(load "$service_url$endpoint")"
  read -r nginx_rps nginx_errors <<<"$(load "$nginx_url$static")"
  ratio="$(awk -v s="$service_rps" -v n="$nginx_rps" 'BEGIN {printf "%.2f", (n > 0 ? s / n : 0)}')"
  printf '%-30s %10s %12s %12s %8s %14s %12s\n' "$endpoint" "$bytes" "$service_rps" "$nginx_rps" \
    "$ratio" "$service_errors" "$nginx_errors"
  total_errors=$((total_errors + service_errors + nginx_errors))
done
echo "downloads counted by the service: $("$PONDRIX_CONTENT" list --data "$work/data" | awk -F'\t' '$2 == "sea" {print $5}')"
if [ "$total_errors" -ne 0 ]; then
  echo "errors: $total_errors" >&2
  exit 1
fi
echo "errors: 0"
