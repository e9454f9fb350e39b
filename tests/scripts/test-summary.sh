#!/usr/bin/env bash
# The test command's tally (scripts/test-summary.sh) on logs of every shape: its last line
# is what CI reads, so it must add up every suite, count a suite that stopped without its
# own tally as a failure, and turn any failure into a non-zero status, with the summary
# printed all the same.
#   tests/scripts/test-summary.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# tally NAME SCRIPT: runs SCRIPT (bash, with the tally sourced and its EXIT trap set) and
# leaves its output in $out and its status in $status.
tally() {
  out=$(cd "$work" && bash -c "source '$source_dir/scripts/test-summary.sh'; trap finish_summary EXIT; $2" 2>&1)
  status=$?
}
expect() {  # NAME WANTED-LAST-LINE WANTED-STATUS [ROW PATTERN...]
  local name=$1 last=$2 want=$3
  shift 3
  local got
  got=$(tail -n 1 <<<"$out")
  if [ "$got" != "$last" ]; then
    echo "FAIL $name: last line '$got', not '$last'"
    failures=$((failures + 1))
  fi
  if [ "$status" -ne "$want" ]; then
    echo "FAIL $name: status $status, not $want"
    failures=$((failures + 1))
  fi
  local row
  for row in "$@"; do
    grep -qE "$row" <<<"$out" || {
      echo "FAIL $name: no row like '$row' in:"
      echo "$out"
      failures=$((failures + 1))
    }
  done
}

printf 'Test project /x\n...\n100%% tests passed, 0 tests failed out of 2301\n\nTotal Test time (real) = 95.10 sec\n' >"$work/pass.log"
printf '99%% tests passed, 3 tests failed out of 2301\n\nThe following tests FAILED:\n' >"$work/fail.log"
printf 'Test project /x\nInterrupt\n' >"$work/cut.log"
printf 'fuzz: save: 100 runs in 20 s, coverage 1\nfuzz: content: 90 runs in 20 s\nfuzz: script: FAILED (status 1) after 7 runs; log x\n' >"$work/fuzz.log"
printf 'format: differs from .clang-format: src/a.cpp\nformat: run bash scripts/format.sh to fix\n' >"$work/format.log"
echo "format: 10 files match .clang-format" >"$work/format-ok.log"

tally "every suite passes" '
  format_counts format-ok.log 0 10; record format $passed $failed 1
  ctest_counts pass.log 0; record default $passed $failed 300
  ctest_counts pass.log 0; record web $passed $failed 60'
expect "every suite passes" "4612 passed, 0 failed" 0 '^format +10 passed +0 failed' '^default +2301 passed +0 failed +300 s' \
  '^web +2301 passed'

tally "failures of every kind" '
  format_counts format.log 1 10; record format $passed $failed 1
  ctest_counts fail.log 8; record asan $passed $failed 400
  ctest_counts cut.log 130; record tsan $passed $failed 5
  ctest_counts pass.log 8; record web $passed $failed 60
  fuzz_counts fuzz.log 1; record fuzz $passed $failed 60'
# format 9/1, asan 2298/3, tsan 0/1 (no tally), web 2301/1 (a bad status with nothing failed), fuzz 2/1
expect "failures of every kind" "4610 passed, 7 failed" 1 '^format +9 passed +1 failed' '^asan +2298 passed +3 failed' \
  '^tsan +0 passed +1 failed' '^web +2301 passed +1 failed' '^fuzz +2 passed +1 failed'

tally "stopped by an error after a passing suite" '
  ctest_counts pass.log 0; record default $passed $failed 300
  false'
expect "stopped by an error after a passing suite" "2301 passed, 1 failed" 1 '^script +0 passed +1 failed'

tally "a failing suite, then the script goes on to its end" '
  ctest_counts fail.log 8; record default $passed $failed 300
  ctest_counts pass.log 0; record asan $passed $failed 300
  exit 0'
expect "a failing suite, then the script goes on to its end" "4599 passed, 3 failed" 1 '^== summary'

((failures == 0)) && echo "ok: the tally adds up"
((failures == 0))
