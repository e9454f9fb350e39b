#!/usr/bin/env bash
# Configures and builds one preset (default: "default"); further arguments name the
# targets to build (default: all of them). BUILD_JOBS caps the compiler jobs (default:
# one per core), for a machine shared with others.
# ORDERUP_SETUP names the sets of scripts/setup.sh to install first and so what is built:
# without "tests" no test suite, without "bench" no benchmarks. Its default: the game's,
# the tests' and the benchmarks' for the desktop presets, the game's and the page's for
# "web". With ORDERUP_SETUP_LIST=1 it only prints what the set-up asks for.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
case "$preset" in
  web) default_sets="game page" ;;
  *) default_sets="game tests bench" ;;
esac
read -ra sets <<<"${ORDERUP_SETUP:-$default_sets}"
bash scripts/setup.sh "${sets[@]}"
[ "${ORDERUP_SETUP_LIST:-0}" = 1 ] && exit 0
has() {
  local s
  for s in "${sets[@]}"; do [ "$s" = "$1" ] || [ "$s" = all ] && return 0; done
  return 1
}
# A set asked for turns its part of the build on; one not asked for turns it off only in a
# new build folder, so that running the game does not take the tests out of a developer's.
options=()
fresh=0
[ -f "build/$preset/CMakeCache.txt" ] || fresh=1
part() {
  if has "$1"; then
    options+=("-D$2=ON")
  elif ((fresh)); then
    options+=("-D$2=OFF")
  fi
}
if [ "$preset" != web ]; then
  part tests ORDERUP_BUILD_TESTS
  # The sanitizer presets never build the benchmarks.
  case "$preset" in
    asan | tsan) ;;
    *) part bench ORDERUP_BUILD_BENCH ;;
  esac
fi
cmake --preset "$preset" "${options[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "${BUILD_JOBS:-$(nproc)}" "${targets[@]}"
