#!/usr/bin/env bash
# Checks the formatting, then builds and runs the whole test suite: the normal build, then under the address and
# undefined-behaviour sanitizers, then under the thread sanitizer; then fuzzes each reader of outside input for
# 20 seconds (scripts/fuzz.sh, with clang).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/setup.sh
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
  echo "== fuzz: skipped, clang++ is not installed (bash scripts/setup.sh installs it)"
fi
