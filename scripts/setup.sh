#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing, and the
# browser tests' node packages.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-dejavu-core
  libsqlite3-dev nlohmann-json3-dev libspdlog-dev libfmt-dev libcli11-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev zlib1g-dev libbrotli-dev clang-format
  clang libclang-rt-14-dev
  # The browser build and its tests: emscripten's toolchain, Chromium to play it in.
  emscripten chromium
)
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
# The browser tests drive that Chromium with playwright-core, an npm package (no browser
# of its own is downloaded); Debian's npm comes in when the machine has no node of its own.
if ! command -v npm >/dev/null; then
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive ${sudo_cmd:-} apt-get install -y --no-install-recommends nodejs npm
fi
if [ ! -d tests/web/node_modules/playwright-core ] ||
  [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  echo "setup: installing the browser tests' node packages (tests/web)"
  (cd tests/web && npm ci --no-audit --no-fund)
fi
