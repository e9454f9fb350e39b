#!/usr/bin/env bash
# Builds the browser version (the "web" preset: orderup.html, .js and .wasm with the
# assets and the font beside them, in build/web/page) and serves it on this machine:
#   bash scripts/web.sh [PORT]        then open http://127.0.0.1:PORT/orderup.html
# The page needs an HTTP server (a file:// page cannot fetch its code); any static one
# that sends .wasm as application/wasm will do in production.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8080}
# The game's packages and emscripten (scripts/setup.sh game page); no browser or node.
ORDERUP_SETUP="game page" bash scripts/build.sh web
[ "${ORDERUP_SETUP_LIST:-0}" = 1 ] && exit 0
echo "web: serving build/web/page at http://127.0.0.1:$port/orderup.html (Ctrl-C stops)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/page
