#!/usr/bin/env bash
# Installs what one kind of work needs, only what is missing:
#   bash scripts/setup.sh [--list] [SET...]      (default SET: game)
# SETs:
#   game   the game's build and runtime packages (compiler, CMake, SDL2, SQLite, libcurl, ...)
#   tests  the test suite's: GoogleTest, cpp-httplib, clang-format, clang for the fuzzing,
#          Chromium and the browser tests' node packages (tests/web)
#   page   the browser build's toolchain (emscripten, and fonttools for its font)
#   bench  the benchmarks': Google Benchmark and the test libraries its servers use
#   all    every set above
# --list (or ORDERUP_SETUP_LIST=1 in the environment, which build.sh and the scripts that
# call it pass on) installs nothing: it prints what the sets ask for, one "apt PACKAGE" or
# "npm FOLDER" line each, whether or not it is installed already.
set -euo pipefail
cd "$(dirname "$0")/.."
list=${ORDERUP_SETUP_LIST:-0}
sets=()
for a in "$@"; do
  case "$a" in
    --list) list=1 ;;
    game | tests | page | bench) sets+=("$a") ;;
    all) sets+=(game tests page bench) ;;
    *)
      echo "setup: unknown set '$a' (game, tests, page, bench or all)" >&2
      exit 2
      ;;
  esac
done
((${#sets[@]})) || sets=(game)

packages=()
node=0
for s in "${sets[@]}"; do
  case "$s" in
    game)
      packages+=(build-essential cmake ninja-build pkg-config
        libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
        libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev
        libcurl4-openssl-dev libssl-dev) ;;
    tests)
      # cpp-httplib's pkg-config file asks for zlib and brotli.
      packages+=(libgtest-dev libgmock-dev libcpp-httplib-dev zlib1g-dev libbrotli-dev clang-format
        clang libclang-rt-14-dev chromium)
      node=1 ;;
    # fonttools cuts the page's bundled font to the game's characters.
    page) packages+=(emscripten fonttools) ;;
    bench) packages+=(libbenchmark-dev libgtest-dev libgmock-dev libcpp-httplib-dev zlib1g-dev libbrotli-dev) ;;
  esac
done
# Each package once, in the order first asked for.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')
# The browser tests drive that Chromium with playwright-core, an npm package (no browser
# of its own is downloaded); Debian's npm comes in when the machine has no node of its own.
if ((node)) && ! command -v npm >/dev/null; then packages+=(nodejs npm); fi

if [ "$list" = 1 ]; then
  printf 'apt %s\n' "${packages[@]}"
  ((node)) && echo "npm tests/web"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
if ((node)) && { [ ! -d tests/web/node_modules/playwright-core ] ||
  [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; }; then
  echo "setup: installing the browser tests' node packages (tests/web)"
  (cd tests/web && npm ci --no-audit --no-fund)
fi
