#!/usr/bin/env bash
# Builds and starts the game; extra arguments go to the game. Only the game's own packages
# are installed (scripts/setup.sh game): no test libraries, browser, emscripten or node.
set -euo pipefail
cd "$(dirname "$0")/.."
ORDERUP_SETUP=game bash scripts/build.sh default orderup
[ "${ORDERUP_SETUP_LIST:-0}" = 1 ] && exit 0
exec ./build/default/orderup "$@"
