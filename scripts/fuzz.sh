#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz", clang) and runs each one for SECONDS
# (default 20) on its seed corpus in fuzz/corpus/<target>/, with its dictionary
# fuzz/<target>.dict when there is one. Prints one line per target (runs, coverage).
# Stops with status 1 on any crash, leak, time-out, memory blow-up or sanitizer report;
# the input that caused it is kept in build/fuzz/findings/ (put it into the target's
# corpus once the reader is mended).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
jobs=${FUZZ_BUILD_JOBS:-${BUILD_JOBS:-$(nproc)}}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

findings=build/fuzz/findings
mkdir -p "$findings"
failed=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  binary=build/fuzz/fuzz/orderup_fuzz_$target
  # New inputs go to a scratch folder: the committed corpus only changes by hand.
  scratch=$(mktemp -d)
  log=$findings/$target.log
  options=(-max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 -print_final_stats=1
    -artifact_prefix="$findings/$target-")
  [ -f "fuzz/$target.dict" ] && options+=(-dict="fuzz/$target.dict")
  status=0
  "$binary" "${options[@]}" "$scratch" "$corpus" >"$log" 2>&1 || status=$?
  rm -rf "$scratch"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # The last status line: "#N DONE cov: C ft: F corp: K/..." (or the line before a crash).
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")
  if [ "$status" -ne 0 ] || grep -qE '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error:)' "$log"; then
    echo "fuzz: $target: FAILED (status $status) after ${runs:-?} runs; log $log" >&2
    grep -E 'ERROR|SUMMARY|runtime error|broken promise|Test unit written' "$log" | head -n 8 >&2 || true
    failed+=("$target")
  else
    echo "fuzz: $target: ${runs:-?} runs in ${seconds} s, coverage ${cov:-?} edges, ${ft:-?} features, corpus ${corp:-?} inputs"
  fi
done
if ((${#failed[@]})); then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
