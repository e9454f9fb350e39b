# The test command's tally (sourced by scripts/test.sh): a row per suite with its count and
# time, and the last line "N passed, N failed" that CI reads. Kept apart so that its
# counting is tested on logs of every shape (tests/scripts/test-summary.sh).

rows=()
total_passed=0
total_failed=0
summary_started=$SECONDS

# record NAME PASSED FAILED SECONDS [NOTE]
record() {
  rows+=("$(printf '%-8s %6d passed %4d failed %6d s%s' "$1" "$2" "$3" "$4" "${5:+  ($5)}")")
  total_passed=$((total_passed + $2))
  total_failed=$((total_failed + $3))
}

summary() {
  echo
  echo "== summary ($((SECONDS - summary_started)) s in all, $(nproc) processors, BUILD_JOBS=${BUILD_JOBS:-$(nproc)})"
  local row
  for row in "${rows[@]}"; do echo "$row"; done
  echo "$total_passed passed, $total_failed failed"
}

# The EXIT trap: whatever stopped the script, the summary is its last word and a failure
# its status (a script stopped by an error before any suite failed counts as one failure).
finish_summary() {
  local status=$?
  trap - EXIT
  if ((status != 0 && total_failed == 0)); then record script 0 1 0 "stopped with status $status"; fi
  summary
  ((total_failed == 0)) || exit 1
  exit 0
}

# ctest's own last line, "100% tests passed, 0 tests failed out of 2301", as passed and
# failed; a log without it (ctest stopped, or found no tests) is one failure. A non-zero
# status with no test failed is one failure too.
ctest_counts() {  # LOG STATUS
  local line of
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  if [ -z "$line" ]; then
    passed=0 failed=1
    return
  fi
  failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
  of=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  passed=$((of - failed))
  if (($2 != 0 && failed == 0)); then failed=1; fi
}

# scripts/fuzz.sh's lines, one per target: "fuzz: NAME: N runs in ..." or "fuzz: NAME: FAILED ...".
fuzz_counts() {  # LOG STATUS
  passed=$(grep -cE '^fuzz: [^ ]+: [0-9?]+ runs' "$1")
  failed=$(grep -cE '^fuzz: [^ ]+: FAILED' "$1")
  if (($2 != 0 && failed == 0)); then failed=1; fi
}

# scripts/format.sh --check names each file that differs; the rest of FILES match.
format_counts() {  # LOG STATUS FILES
  failed=$(grep -c '^format: differs' "$1")
  if (($2 != 0 && failed == 0)); then failed=1; fi
  passed=$(($3 - failed))
  if ((passed < 0)); then passed=0; fi
}
