#!/usr/bin/env bash
# Builds the game and takes the README's screenshots, docs/start.png (the start screen)
# and docs/level.png (the first level after two correct taps), without a display:
# SDL's offscreen driver draws the real window into memory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default orderup

data=$(mktemp -d)
script=$(mktemp)
trap 'rm -rf "$data" "$script"' EXIT
mkdir -p docs
cat >"$script" <<'SCRIPT'
wait 0.5
screenshot docs/start.png
tap LevelNextStart
wait 1
autoplay 2
wait 0.5
screenshot docs/level.png
quit
SCRIPT
SDL_VIDEODRIVER=offscreen ./build/default/orderup --data-dir "$data" --script "$script"
echo "screenshots: wrote docs/start.png and docs/level.png"
