#!/usr/bin/env bash
# Configures and builds one preset (default: "default"); further arguments name the
# targets to build (default: all of them). BUILD_JOBS caps the compiler jobs (default:
# one per core), for a machine shared with others.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}
shift || true
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build --preset "$preset" -j "${BUILD_JOBS:-$(nproc)}" "${targets[@]}"
