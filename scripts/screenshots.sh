#!/usr/bin/env bash
# Builds the game and takes the README's screenshots without a display (SDL's
# offscreen driver draws the real window into memory), at two phone shapes: 9:16
# (540x960) and 19.5:9 (1080x2340). For each shape, in docs/: start-WxH.png (the
# start screen), level-WxH.png (the first level after two correct taps) and
# win-WxH.png (its completion card). Then, with the browser build's tools installed, the
# same screens in the page as Chromium shows them: web-start-WxH.png and web-level-WxH.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh default orderup

mkdir -p docs
for size in 540x960 1080x2340; do
  data=$(mktemp -d)
  script=$(mktemp)
  cat >"$script" <<SCRIPT
wait 0.5
screenshot docs/start-$size.png
tap LevelNextStart
wait 2.5
autoplay 2
wait 0.5
screenshot docs/level-$size.png
autoplay
wait 4
screenshot docs/win-$size.png
quit
SCRIPT
  SDL_VIDEODRIVER=offscreen ./build/default/orderup --window "$size" --data-dir "$data" --script "$script"
  rm -rf "$data" "$script"
  echo "screenshots: wrote docs/start-$size.png, docs/level-$size.png and docs/win-$size.png"
done

if command -v em++ >/dev/null && command -v chromium >/dev/null; then
  bash scripts/build.sh web
  node tests/web/screenshots.mjs
fi
