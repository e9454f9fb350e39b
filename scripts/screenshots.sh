#!/usr/bin/env bash
# Builds the game and takes the screenshots of the README and docs/playing.md without a display (SDL's
# offscreen driver draws the real window into memory), at two phone shapes: 9:16
# (540x960) and 19.5:9 (1080x2340). For each shape, in docs/: start-WxH.png (the
# start screen), settings-WxH.png (its settings panel, music switched off),
# shop-WxH.png (the ingredient shop), shop-help-WxH.png (its help on what purchases
# open), upgrades-WxH.png (the upgrade shop), level-WxH.png (the first level after two
# correct taps) and win-WxH.png (its completion card); then rewards-WxH.png (the reward
# panel, one box bursting open while the coins of the one before fly to the counter)
# and rewards-done-WxH.png (every box open). The pictures need no sound (--audio no).
# Then, with the browser build's tools installed, the start screen and a level in the
# page as Chromium shows them: web-start-WxH.png and web-level-WxH.png.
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
tap ShowSettingsPanel
tap MusicToggle
wait 0.3
screenshot docs/settings-$size.png
tap MusicToggle
tap HideSettingsPanel
wait 0.3
tap ShowShopPanelNew
wait 0.5
screenshot docs/shop-$size.png
tap ShowShopPanel
wait 0.5
screenshot docs/shop-help-$size.png
tap HideShopPanel
tap ShowGetMorePanel
wait 0.5
screenshot docs/upgrades-$size.png
tap HideGetMorePanel
tap HideShopPanelNew
tap LevelNextStart
wait 2.5
autoplay 2
wait 0.5
screenshot docs/level-$size.png
autoplay
wait 6
screenshot docs/win-$size.png
quit
SCRIPT
  SDL_VIDEODRIVER=offscreen ./build/default/orderup --window "$size" --audio no --data-dir "$data" \
    --script "$script"
  rm -rf "$data" "$script"
  echo "screenshots: wrote docs/{start,settings,shop,shop-help,upgrades,level,win}-$size.png"
done

# The reward panel: two free keys open two boxes, then each box without a key plays a
# rewarded video (a short one) for three more, until the board is done. The seed deals
# the same board every time: the first box pays 18, so 15 coins are in the air.
settings=$(mktemp)
echo '{"ads": {"closeAfterSeconds": 1}}' >"$settings"
for size in 540x960 1080x2340; do
  data=$(mktemp -d)
  script=$(mktemp)
  {
    echo "wait 1.5"
    echo "tap OpenRewardPanel"
    echo "wait 1"
    echo "tap RewardPanel/0"
    echo "wait 0.8"
    echo "tap RewardPanel/4"
    echo "wait 0.8"
    echo "screenshot docs/rewards-$size.png"
    echo "wait 3"
    for box in 1 2 3 5 6 7 8; do
      case $box in 1 | 5 | 8) echo "tap RewardPanel/$box"; echo "wait 1.3"; echo "tap AdClose"; echo "wait 0.5" ;; esac
      echo "tap RewardPanel/$box"
      echo "wait 0.8"
    done
    echo "wait 3.5"
    echo "screenshot docs/rewards-done-$size.png"
    echo "quit"
  } >"$script"
  SDL_VIDEODRIVER=offscreen ./build/default/orderup --window "$size" --data-dir "$data" \
    --audio no --settings "$settings" --seed 5 --script "$script"
  rm -rf "$data" "$script"
  echo "screenshots: wrote docs/rewards-$size.png and docs/rewards-done-$size.png"
done
rm -f "$settings"

if command -v em++ >/dev/null && command -v chromium >/dev/null; then
  bash scripts/build.sh web
  node tests/web/screenshots.mjs
fi
