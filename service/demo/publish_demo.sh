#!/usr/bin/env bash
# Publishes every author's folder under SOURCES_DIR into DATA_DIR, in name order, and
# adds the contest's open questions: two open ones and a closed one that the app
# does not list.
#
#   publish_demo.sh [PONDRIX_CONTENT] DATA_DIR SOURCES_DIR
#
# PONDRIX_CONTENT is the built tool; without it, $PONDRIX_CONTENT or the one on PATH.
set -euo pipefail
export LC_ALL=C

if [ $# -eq 3 ]; then
  tool="$1"
  shift
elif [ $# -eq 2 ]; then
  tool="${PONDRIX_CONTENT:-pondrix-content}"
else
  echo "Usage: publish_demo.sh [PONDRIX_CONTENT] DATA_DIR SOURCES_DIR" >&2
  exit 2
fi
data="$1"
sources="$2"

published=0
if [ -d "$sources" ]; then
  for folder in "$sources"/*/; do
    [ -f "${folder}package.json" ] || continue
    "$tool" add-package --data "$data" "${folder%/}"
    published=$((published + 1))
  done
fi
if [ "$published" -eq 0 ]; then
  echo "publish_demo.sh: no author's folder under $sources; only the open questions are added" >&2
fi

"$tool" add-question --data "$data" "Draw why cats purr when they are happy"
"$tool" add-question --data "$data" "Draw where the wind goes when it stops blowing"
"$tool" add-question --data "$data" --status Closed "Draw why the sea is salty"
