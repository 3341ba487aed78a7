# A fresh Debian 12 root: the day's tarball, and a command run inside an unpacked copy.
# Sourced by scripts/fresh_root and the installed_package test; both need root.

# Prints the path of the day's root tarball, made once a day from the machine's apt
# sources (mmdebstrap takes them when it is named no mirror), installing mmdebstrap when
# missing, and shared by the day's runs. It lives in PONDRIX_FRESH_ROOT_CACHE (default
# /var/tmp/pondrix-fresh-root).
pondrix_fresh_root_tarball() {
  local cache="${PONDRIX_FRESH_ROOT_CACHE:-/var/tmp/pondrix-fresh-root}"
  local tarball
  tarball="$cache/bookworm-$(date +%F).tar"
  mkdir -p "$cache"
  (
    flock 9
    if [ ! -f "$tarball" ]; then
      pondrix_install_missing mmdebstrap >&2
      echo "fresh root: making the day's Debian 12 root" >&2
      rm -rf "$cache"/bookworm-*.tar "$tarball.tmp"
      mmdebstrap --quiet --format=tar --variant=apt --include=ca-certificates,git bookworm \
        "$tarball.tmp" </dev/null >&2
      mv "$tarball.tmp" "$tarball"
    fi
  ) 9>"$cache/root.lock"
  echo "$tarball"
}

# Unpacks the day's root into the empty folder FRESH, with the machine's resolv.conf.
pondrix_fresh_root_unpack() {
  local fresh="$1" tarball
  tarball="$(pondrix_fresh_root_tarball)"
  tar -C "$fresh" -xf "$tarball"
  cp -L /etc/resolv.conf "$fresh/etc/resolv.conf"
}

# Runs COMMAND... as root in the unpacked root FRESH, from FOLDER (a path inside it),
# with /proc, /sys, /dev and a /dev/shm of its own, WEB_CACHE (when not empty) as
# root's ~/.cache/pondrix and ROOT_CACHE (when not empty) as the root's own
# /var/tmp/pondrix-fresh-root, so that a fresh root made inside takes the day's; in
# mount and process namespaces of its own, so its mounts and processes end with it
# however it ends. Nothing of the machine's environment goes in.
# It becomes unshare: run it in the background or in a subshell.
#   pondrix_fresh_root_run FRESH FOLDER WEB_CACHE ROOT_CACHE COMMAND...
pondrix_fresh_root_run() {
  # unshare ignores SIGTERM while it waits; killing it outright takes the whole namespace
  # (--kill-child), so a run that is stopped stops everything it started.
  exec unshare --mount --propagation private --pid --kill-child -- bash -euc '
    fresh="$1" folder="$2" web_cache="$3" root_cache="$4"
    shift 4
    # The root a mount point of its own, so that a namespace made inside it (the
    # packaging test runs a fresh root of its own) can make its mounts private.
    mount --bind "$fresh" "$fresh"
    mount -t proc proc "$fresh/proc"
    mount --rbind /sys "$fresh/sys"
    mount --bind /dev "$fresh/dev"
    mount --bind /dev/pts "$fresh/dev/pts"
    mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$fresh/dev/shm"
    if [ -n "$web_cache" ]; then
      mkdir -p "$fresh/root/.cache/pondrix"
      mount --bind "$web_cache" "$fresh/root/.cache/pondrix"
    fi
    if [ -n "$root_cache" ]; then
      mkdir -p "$fresh/var/tmp/pondrix-fresh-root"
      mount --bind "$root_cache" "$fresh/var/tmp/pondrix-fresh-root"
    fi
    exec chroot "$fresh" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      bash -c "cd \"\$0\" && exec \"\$@\"" "$folder" "$@"
  ' bash "$@"
}
