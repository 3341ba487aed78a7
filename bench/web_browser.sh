#!/usr/bin/env bash
# The browser build's figures (bench/web_browser.py, and over an emulated 4 Mbit/s link
# bench/web_mobile_data.py): builds the site with scripts/web/build, serves it with the
# demo packages on 127.0.0.1 and measures in Debian's Chromium; then what the wasm is
# made of (bench/web_wasm_size.sh). A separate command: the web build is not part of
# bench/run yet.
#
#   bench/web_browser.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
source scripts/content_service.sh
site="$(scripts/web/build)"
pondrix_content_tool
work="$(mktemp -d)"
service_pid=""
trap 'pondrix_stop "$service_pid"; rm -rf "$work"' EXIT
service/demo/publish_demo.sh "$PONDRIX_CONTENT" "$work/data" service/demo/packages >/dev/null
"$PONDRIX_CONTENT" serve --data "$work/data" --bind 127.0.0.1 --port 0 --app "$site" \
  >"$work/serve.log" 2>&1 &
service_pid=$!
url="$(pondrix_service_url "$work/serve.log" "$service_pid")"
NO_PROXY=127.0.0.1 no_proxy=127.0.0.1 PONDRIX_APP_URL="${url}app/" /usr/bin/python3 bench/web_browser.py
NO_PROXY=127.0.0.1 no_proxy=127.0.0.1 PONDRIX_APP_URL="${url}app/" /usr/bin/python3 bench/web_mobile_data.py
bench/web_wasm_size.sh "$(dirname "$site")"
