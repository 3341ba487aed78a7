# Installs the Debian packages the project needs, only when one is missing.
# Sourced by scripts/run, scripts/test and scripts/package. PONDRIX_PACKAGES is what the
# build, the tests, scripts/run and scripts/package use on a fresh Debian 12 machine, and
# nothing more (scripts/fresh_root proves it). The browser build's packages (emscripten,
# chromium, ...) are in scripts/web/deps.sh, and in the list here too.
source "$(dirname "${BASH_SOURCE[0]}")/web/deps.sh"
PONDRIX_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang clang-format python3
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev libsdl2-ttf-dev
  libcurl4-openssl-dev libzip-dev zipcmp ziptool zipmerge file
  libsqlite3-dev libsqlitecpp-dev libpq-dev postgresql-15 nlohmann-json3-dev libmicrohttpd-dev libfontconfig-dev zlib1g-dev
  libdeflate-dev
  libgtest-dev libbenchmark-dev
  nginx openssl sqlite3 systemd logrotate
  fonts-cabinsketch fonts-liberation2 fonts-texgyre fonts-dejavu-core
  libclang-rt-14-dev xvfb xauth imagemagick xdotool zip unzip
  festival festvox-us-slt-hts sox lame tesseract-ocr
  desktop-file-utils appstream
  "${PONDRIX_WEB_PACKAGES[@]}"
)

# What the benchmarks use beyond that (bench/run installs them).
PONDRIX_BENCH_PACKAGES=(wrk nginx-light time curl python3)

pondrix_install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}
