#!/usr/bin/env bash
# What the browser app's wasm is made of, by library: links the app of a browser build
# folder (scripts/web/build's, default build/web) once more with a name section, in a
# scratch folder, and counts each function's code for the library that defines it.
#   bench/web_wasm_size.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build/web}" && pwd)"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

link="$(ninja -C "$build" -t commands pondrix | tail -n 1)"
# The same command, its output in the scratch folder, with the functions' names kept.
link="${link//-o web-app\/pondrix.js/-o $scratch/pondrix.js --profiling-funcs}"
(cd "$build" && eval "$link")
mapfile -t archives < <(tr ' ' '\n' <<<"$link" | grep '\.a$' |
  sed "s|^\([^/]\)|$build/\1|")
python3 "$root/bench/web_wasm_size.py" "$build/web-app/pondrix.wasm" "$scratch/pondrix.wasm" \
  "${archives[@]}"
