#!/usr/bin/env bash
# What each script's set-up asks for, through the scripts themselves (ORDERUP_SETUP_LIST=1
# makes scripts/setup.sh print its list and the callers stop there): playing the game
# must not install a browser, emscripten, node or the test libraries; the page needs
# emscripten; the test command needs everything.
#   tests/scripts/setup-lists.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?source folder}
failures=0
check() {  # check NAME COMMAND... -- then lines "+WORD" (must be asked for) or "-WORD" (must not)
  local name=$1
  shift
  local command=()
  while [ "$1" != -- ]; do
    command+=("$1")
    shift
  done
  shift
  local out
  if ! out=$(cd "$source_dir" && ORDERUP_SETUP_LIST=1 "${command[@]}" 2>&1); then
    echo "FAIL $name: '${command[*]}' failed: $out"
    failures=$((failures + 1))
    return
  fi
  grep -q '^apt build-essential$' <<<"$out" || {
    echo "FAIL $name: no list printed (the command installed or built instead?): $out"
    failures=$((failures + 1))
    return
  }
  local want before=$failures
  for want in "$@"; do
    local word=${want:1}
    if [ "${want:0:1}" = + ]; then
      grep -qE "^(apt|npm) $word\$" <<<"$out" || {
        echo "FAIL $name: asks for no $word"
        failures=$((failures + 1))
      }
    elif grep -qE "^(apt|npm) $word\$" <<<"$out"; then
      echo "FAIL $name: asks for $word"
      failures=$((failures + 1))
    fi
  done
  ((failures == before)) && echo "ok   $name: $(grep -c . <<<"$out") items"
}
no_tools=(-chromium -emscripten -nodejs -npm -tests/web -libgtest-dev -libbenchmark-dev -clang)
check "run.sh" bash scripts/run.sh -- +libsdl2-dev +libsqlite3-dev +libcurl4-openssl-dev "${no_tools[@]}"
check "web.sh" bash scripts/web.sh -- +libsdl2-dev +emscripten -chromium -nodejs -npm -tests/web -libgtest-dev
check "bench.sh" bash scripts/bench.sh -- +libbenchmark-dev +libgtest-dev -chromium -emscripten -tests/web
check "test.sh" bash scripts/test.sh -- +libsdl2-dev +libgtest-dev +libcpp-httplib-dev +clang +chromium \
  +emscripten +tests/web
((failures == 0))
