#!/usr/bin/env bash
# Builds and starts the game; extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default orderup
exec ./build/default/orderup "$@"
