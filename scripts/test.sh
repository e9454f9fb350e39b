#!/usr/bin/env bash
# Checks the formatting, then builds and runs the whole test suite: the normal build, then under the address and
# undefined-behaviour sanitizers, then under the thread sanitizer; then fuzzes each reader of outside input for
# 20 seconds (scripts/fuzz.sh, with clang); then the browser build and its tests in Chromium (when emscripten and
# Chromium are installed, as scripts/setup.sh all does).
#   bash scripts/test.sh [SUITE...]     SUITEs: format default asan tsan fuzz web (default: all of them)
# Every suite runs even when one before it failed. The script ends with one summary: a line per suite with its
# count and time, then the last line "N passed, N failed" for all of them together; it exits 1 when anything
# failed. Each suite's log is kept in build/test-logs/.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=${BUILD_JOBS:-$(nproc)}
logs=build/test-logs
suites=("$@")
((${#suites[@]})) || suites=(format default asan tsan fuzz web)
for s in "${suites[@]}"; do
  case "$s" in
    format | default | asan | tsan | fuzz | web) ;;
    *)
      echo "test: unknown suite '$s' (format, default, asan, tsan, fuzz or web)" >&2
      exit 2
      ;;
  esac
done
wanted() {
  local s
  for s in "${suites[@]}"; do [ "$s" = "$1" ] && return 0; done
  return 1
}

# Every set: the game's, the tests', the page's and the benchmarks' (which the default build compiles).
export ORDERUP_SETUP=all
[ "${ORDERUP_SETUP_LIST:-0}" = 1 ] && exec bash scripts/setup.sh all

source scripts/test-summary.sh
trap finish_summary EXIT
if ! bash scripts/setup.sh all; then
  record setup 0 1 0 "bash scripts/setup.sh all failed"
  exit 1
fi
mkdir -p "$logs"

# run_ctest NAME PRESET [CTEST OPTIONS]: builds the preset and runs its tests.
run_ctest() {
  local name=$1 preset=$2 t=$SECONDS built status
  shift 2
  echo "== $name"
  if ! bash scripts/build.sh "$preset" 2>&1 | tee "$logs/$name-build.log"; then
    record "$name" 0 1 $((SECONDS - t)) "the build failed: $logs/$name-build.log"
    return
  fi
  built=$((SECONDS - t))
  ctest --preset "$preset" "$@" 2>&1 | tee "$logs/$name.log"
  status=${PIPESTATUS[0]}
  ctest_counts "$logs/$name.log" "$status"
  record "$name" "$passed" "$failed" $((SECONDS - t)) "build $built s, tests $((SECONDS - t - built)) s"
}

if wanted format; then
  echo "== format"
  t=$SECONDS
  bash scripts/format.sh --check 2>&1 | tee "$logs/format.log"
  format_counts "$logs/format.log" "${PIPESTATUS[0]}" "$(git ls-files '*.h' '*.cpp' | wc -l)"
  record format "$passed" "$failed" $((SECONDS - t)) "C++ files"
fi

for preset in default asan tsan; do
  wanted "$preset" && run_ctest "$preset" "$preset" -j "$jobs"
done

if wanted fuzz; then
  if command -v clang++ >/dev/null; then
    echo "== fuzz"
    t=$SECONDS
    bash scripts/fuzz.sh 20 2>&1 | tee "$logs/fuzz.log"
    fuzz_counts "$logs/fuzz.log" "${PIPESTATUS[0]}"
    record fuzz "$passed" "$failed" $((SECONDS - t)) "targets, 20 s each"
  else
    echo "== fuzz: skipped, clang++ is not installed (bash scripts/setup.sh tests installs it)"
    record fuzz 0 0 0 "skipped: no clang++"
  fi
fi

if wanted web; then
  if command -v em++ >/dev/null && command -v chromium >/dev/null; then
    # One browser test at a time: each starts a Chromium of its own.
    run_ctest web web
  else
    echo "== web: skipped (no emscripten or no chromium; bash scripts/setup.sh all installs them)"
    record web 0 0 0 "skipped: no emscripten or no chromium"
  fi
fi
exit 0
