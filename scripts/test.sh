#!/usr/bin/env bash
# Builds everything and runs every test: logic, widgets, end to end, and a
# short run of the picture loader's fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test
jobs="$(nproc)"

cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target fuzz_picture fuzz_logreader
ctest --preset fuzz
