#!/usr/bin/env bash
# Formats every C++ file of the repository with .clang-format (Debian's clang-format);
# with --check, changes nothing and fails naming the files that differ.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.h' '*.cpp')
if [ "${1:-}" = "--check" ]; then
  report=$(mktemp)
  trap 'rm -f "$report"' EXIT
  if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
    grep -o '^[^:]*\.\(h\|cpp\)' "$report" | sort -u | sed 's/^/format: differs from .clang-format: /' >&2
    echo "format: run bash scripts/format.sh to fix" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files match .clang-format"
else
  clang-format -i "${files[@]}"
fi
