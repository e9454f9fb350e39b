#!/usr/bin/env bash
# The window module is made of the drawing and sound layers and what they stand on (core,
# storage). A symbol of any other layer of the game defined in it is a second copy of that
# code, with statics of its own beside the program's: a second engine whose
# Engine::Current() is not the program's one. Lists what it finds and fails.
# Usage: module-layers.sh MODULE
set -euo pipefail
module=$1
if [ ! -f "$module" ]; then
  echo "no window module at $module" >&2
  exit 2
fi
symbols=$(nm -C --defined-only "$module")
layers='engine|device|net|sdk|progress|services|game|shop|rewards|scenes|app'
found=$(grep -E "(^|[^A-Za-z0-9_])($layers)::" <<<"$symbols" || true)
if [ -n "$found" ]; then
  echo "$module defines $(wc -l <<<"$found") symbols of layers it must not hold, among them:" >&2
  head -20 <<<"$found" >&2
  exit 1
fi
echo "$module: $(wc -l <<<"$symbols") symbols, none of the layers above drawing and sound"
