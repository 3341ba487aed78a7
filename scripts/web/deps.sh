# The Debian packages the browser build and its tests need: the compiler,
# tclsh to make SQLite's single-file source, the fonts the page packs (found with
# fc-match), and the browser the web tests drive with its DevTools client. Sourced by
# scripts/deps.sh (whose list includes these), scripts/web/build-deps and scripts/run --web.
PONDRIX_WEB_PACKAGES=(
  emscripten dpkg-dev tcl fontconfig fonts-cabinsketch fonts-liberation2 fonts-texgyre
  fonts-dejavu-core chromium python3 python3-websocket imagemagick
)

# The Debian source packages the browser app is built from, in build order (each one
# finds the ones before it in the shared install prefix).
PONDRIX_WEB_SOURCES=(
  zlib libzip sqlite3 sqlitecpp freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer
)

# A binary package built from each of those sources: its version in the apt lists says
# which sources a build fetches.
PONDRIX_WEB_SOURCE_BINARIES=(
  zlib1g-dev libzip-dev libsqlite3-dev libsqlitecpp-dev libfreetype-dev libsdl2-dev
  libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
)

# The folder of the dependency build, outside the checkout so that every clone on this
# machine shares it: in PONDRIX_CACHE, else the user's cache folder, named by a key of
# what the build is made from (the build script, the sources' list, the Debian release, the
# versions of emscripten and of the sources). A change to any of them builds afresh in
# a folder of its own.
pondrix_web_deps_cache() {
  local here key
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  key="$({
    cat "$here/build-deps"
    echo "${PONDRIX_WEB_SOURCES[*]}"
    (. /etc/os-release && echo "$ID $VERSION_CODENAME")
    apt-cache policy emscripten "${PONDRIX_WEB_SOURCE_BINARIES[@]}" 2>/dev/null |
      awk '/^[^ ]/ { name = $1 } /Candidate:/ { print name, $2 }'
  } | sha256sum | cut -c1-16)"
  echo "${PONDRIX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pondrix}/web-deps-$key"
}

# The Node that emscripten runs finds acorn only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
