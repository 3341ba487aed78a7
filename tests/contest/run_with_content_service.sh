#!/usr/bin/env bash
# Runs the real app headless on one driver script against the real content service,
# with the demo packages and open questions published into a fresh data folder.
# Everything lives below WORK; the script's screenshots are written to WORK/shots.
#
#   run_with_content_service.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES SCRIPT WORK
set -euo pipefail
source "$(dirname "$0")/../../scripts/content_service.sh"

if [ $# -ne 6 ]; then
  echo "Usage: run_with_content_service.sh PONDRIX PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES SCRIPT WORK" >&2
  exit 2
fi
pondrix="$1"
content="$2"
publish_demo="$3"
sources="$4"
script="$5"
work="$6"

rm -rf "$work"
mkdir -p "$work/documents" "$work/temp" "$work/shots"
"$publish_demo" "$content" "$work/data" "$sources" >"$work/publish.log" 2>&1 ||
  { cat "$work/publish.log"; exit 1; }

"$content" serve --data "$work/data" --bind 127.0.0.1 --port 0 >"$work/service.log" 2>&1 &
service_pid=$!
trap 'pondrix_stop "$service_pid"' EXIT

url="$(pondrix_service_url "$work/service.log" "$service_pid")"

cd "$work/shots"
"$pondrix" --headless --script "$script" --documents "$work/documents" --temp "$work/temp" \
  --service-url "$url" --probe-url "$url" --push-url "$url"
