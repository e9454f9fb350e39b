#!/usr/bin/env bash
# Builds the release build and runs every benchmark of the project: the Google
# benchmarks under bench/ and the whole-program figures of the real orderup binary
# (start-up, peak memory, CPU share) against the baseline programs of bench/baseline,
# measured in the same run. Prints one table; exits 1 when a figure misses its target.
# Windowed runs use SDL's offscreen driver, so no display is needed. Takes about a quarter
# of an hour (the ten-level session plays in real time on each renderer); arguments go to
# the table's runner (bench/harness/main.cpp), e.g.
#   bash scripts/bench.sh --runs 3 --cpu-seconds 5 --repetitions 1
#   bash scripts/bench.sh --only benchmarks --benchmark-filter FrameBudgetSession
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh game bench
[ "${ORDERUP_SETUP_LIST:-0}" = 1 ] && exit 0
cmake --preset default -DORDERUP_BUILD_BENCH=ON >/dev/null
# At most four jobs: other builds may share the machine.
cmake --build --preset default -j 4 --target orderup_bench_table >/dev/null
exec ./build/default/bench/harness/orderup_bench_table --build build/default --source . "$@"
