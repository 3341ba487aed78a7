# The Debian packages the browser build needs, only for the web build: the compiler,
# tclsh to make SQLite's single-file source, the fonts the page packs (found with
# fc-match), and the browser the web tests drive with its DevTools client. Sourced by
# scripts/web/build-deps and scripts/run --web.
PONDRIX_WEB_PACKAGES=(
  emscripten dpkg-dev tcl fontconfig fonts-cabinsketch fonts-liberation2 fonts-texgyre
  fonts-dejavu-core chromium python3 python3-websocket imagemagick
)

# The Debian source packages the browser app is built from, in build order (each one
# finds the ones before it in the shared install prefix).
PONDRIX_WEB_SOURCES=(
  zlib libzip sqlite3 sqlitecpp freetype libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer
)

# The Node that emscripten runs finds acorn only here.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
