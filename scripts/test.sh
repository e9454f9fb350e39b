#!/usr/bin/env bash
# Checks the formatting, then builds and runs the whole test suite: the normal build, then under the address and
# undefined-behaviour sanitizers, then under the thread sanitizer; then fuzzes each reader of outside input for
# 20 seconds (scripts/fuzz.sh, with clang); then the browser build and its tests in Chromium (when emscripten and
# Chromium are installed, as scripts/setup.sh all does).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${BUILD_JOBS:-$(nproc)}
# Every set: the game's, the tests', the page's and the benchmarks' (which the default build compiles).
export ORDERUP_SETUP=all
bash scripts/setup.sh all
[ "${ORDERUP_SETUP_LIST:-0}" = 1 ] && exit 0
bash scripts/format.sh --check
for preset in default asan tsan; do
  echo "== $preset"
  bash scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$jobs"
done
if command -v clang++ >/dev/null; then
  echo "== fuzz"
  bash scripts/fuzz.sh 20
else
  echo "== fuzz: skipped, clang++ is not installed (bash scripts/setup.sh tests installs it)"
fi
if command -v em++ >/dev/null && command -v chromium >/dev/null; then
  echo "== web"
  started=$SECONDS
  bash scripts/build.sh web
  # One browser test at a time: each starts a Chromium of its own.
  ctest --preset web
  echo "web: built and tested in $((SECONDS - started)) s"
else
  echo "== web: skipped (no emscripten or no chromium; bash scripts/setup.sh all installs them)"
fi
