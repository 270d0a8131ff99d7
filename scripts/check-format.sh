#!/usr/bin/env bash
# Checks that every tracked C and C++ source follows .clang-format; prints
# what would change and fails if anything would. With --fix, reformats them.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run --Werror)
if [[ "${1:-}" == --fix ]]; then
  mode=(-i)
fi
git ls-files -z -- '*.cpp' '*.h' '*.c' | xargs -0 clang-format "${mode[@]}"
