# The Debian packages the browser build needs on top of scripts/deps.sh's list, only
# for the web build: the compiler, tclsh to make SQLite's single-file source, and the
# browser the web tests drive. Sourced by scripts/web/build-deps and scripts/run --web.
PONDRIX_WEB_PACKAGES=(
  emscripten dpkg-dev tcl chromium python3 python3-websocket
)

# The Debian source packages the browser app is built from, in build order (each one
# finds the ones before it in the shared install prefix).
PONDRIX_WEB_SOURCES=(
  zlib libzip sqlite3 sqlitecpp freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer
)

# The Node that emscripten runs finds acorn only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
