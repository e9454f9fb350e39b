#!/usr/bin/env bash
# Checks the formatting, then builds and runs the whole test suite: the normal build, then under the address and
# undefined-behaviour sanitizers, then under the thread sanitizer.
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
