#!/usr/bin/env bash
# Holds the Debian packages to what Debian asks of a package: lintian finds no error and
# no warning in either, and with --hardened (a packaged build, as scripts/package makes
# it with dpkg-buildflags) every binary is linked with full RELRO and BIND_NOW and calls
# glibc's checked functions (_FORTIFY_SOURCE).
#
#   package_lint.sh [--hardened] DEB...
set -euo pipefail
hardened=0
if [ "${1:-}" = --hardened ]; then
  hardened=1
  shift
fi
if [ $# -eq 0 ]; then
  echo "Usage: package_lint.sh [--hardened] DEB..." >&2
  exit 2
fi
for tool in lintian dpkg-deb readelf; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

# lintian reads a package's own overrides; every tag it shows at warning or above fails.
lintian --fail-on error,warning --display-level '>=warning' --tag-display-limit 0 "$@" ||
  fail "lintian found errors or warnings in $*"

[ "$hardened" -eq 1 ] || { echo "packages are lintian clean"; exit 0; }

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
for deb in "$@"; do
  dpkg-deb -x "$deb" "$unpacked/$(basename "$deb")"
done
checked=0
while IFS= read -r -d '' binary; do
  [[ "$(file -b "$binary")" == ELF* ]] || continue
  name="${binary#"$unpacked"/}"
  # Read whole before matching: grep -q stopping early would fail the pipe.
  dynamic="$(readelf -d -W "$binary")"
  grep -q 'BIND_NOW\|FLAGS_1.*NOW' <<<"$dynamic" || fail "$name is not linked with BIND_NOW"
  segments="$(readelf -l -W "$binary")"
  grep -q GNU_RELRO <<<"$segments" || fail "$name has no RELRO"
  symbols="$(readelf --dyn-syms -W "$binary")"
  grep -q '__[a-z_]*_chk@' <<<"$symbols" ||
    fail "$name calls none of glibc's checked functions (no _FORTIFY_SOURCE)"
  checked=$((checked + 1))
done < <(find "$unpacked" -type f -perm -u+x -print0)
[ "$checked" -ge 2 ] || fail "found $checked binaries in $*, not the app and the service"
echo "packages are lintian clean and their $checked binaries hardened"
