#!/usr/bin/env bash
# Runs the browser tests: publishes the demo packages into a scratch data folder,
# serves them with the built browser app at /app/ on 127.0.0.1, and drives Debian's
# Chromium against it (tests/web/test_browser.py).
#
#   run_browser_tests.sh SITE PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES [TEST...]
# TEST: unittest names (default all of test_browser, test_resources_on_demand,
# test_read_along and test_preview, which runs the tool's preview itself), e.g.
# test_browser.BrowserAppTest.test_x
set -euo pipefail
if [ $# -lt 4 ]; then
  echo "Usage: run_browser_tests.sh SITE PONDRIX_CONTENT PUBLISH_DEMO DEMO_SOURCES [unittest args]" >&2
  exit 2
fi
here="$(cd "$(dirname "$0")" && pwd)"
site="$1" content="$2" publish="$3" sources="$4"
shift 4
# The preview test runs the tool itself, from the tests' folder.
content_path="$(cd "$(dirname "$content")" && pwd)/$(basename "$content")"
site_path="$(cd "$site" && pwd)" sources_path="$(cd "$sources" && pwd)"
source "$here/../../scripts/content_service.sh"

work="$(mktemp -d)"
service_pid=""
trap 'pondrix_stop "$service_pid"; rm -rf "$work"' EXIT
"$publish" "$content" "$work/data" "$sources" >"$work/publish.log" 2>&1 ||
  { cat "$work/publish.log" >&2; exit 1; }
"$content" serve --data "$work/data" --bind 127.0.0.1 --port 0 --app "$site" >"$work/serve.log" 2>&1 &
service_pid=$!
url="$(pondrix_service_url "$work/serve.log" "$service_pid")"

tests=("$@")
[ ${#tests[@]} -gt 0 ] || tests=(test_browser test_letterbox test_loading_page test_offline test_storage test_transfers
  test_resources_on_demand test_preview test_read_along)
cd "$here"
# Screenshots stay in PONDRIX_WORK when it is given (the scratch folder otherwise).
shots="${PONDRIX_WORK:-$work/shots}"
NO_PROXY=127.0.0.1 no_proxy=127.0.0.1 PONDRIX_APP_URL="${url}app/" PONDRIX_DATA="$work/data" \
  PONDRIX_CONTENT="$content_path" PONDRIX_SITE="$site_path" PONDRIX_DEMO_SOURCES="$sources_path" \
  PONDRIX_RESOURCES="$here/../../resources" PONDRIX_WORK="$shots" \
  /usr/bin/python3 -m unittest -v "${tests[@]}"
