#!/usr/bin/env bash
# Checks that every C++ source of the project is laid out as .clang-format
# says; prints the places that differ. Run with --fix to rewrite them.
#
# Usage: scripts/check-format.sh [--fix]
# Exit status: 0 all formatted, 1 some file differs, 2 clang-format missing.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }

mapfile -d '' files < <(find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run --Werror "${files[@]}"
fi
