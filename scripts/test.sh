#!/usr/bin/env bash
# Checks the code's style, builds everything and runs every test: logic,
# widgets, end to end, the install, the README's run and package commands on
# a fresh Debian 12 root made by debootstrap and the .deb installed there
# with apt (label freshroot), the checks of that .deb, short runs of the
# picture loader's and the log reader's fuzz targets, the Windows saving code
# cross-compiled and run under wine, the Windows programs built against Qt
# cross-built from the archive's sources, their installer installed and the
# installed programs run under wine, and the
# logic and widget tests under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test
jobs="$(nproc)"

# Every tracked C and C++ source in the one style of .clang-format.
bash scripts/check-format.sh
# No source includes a header from a layer above its own.
bash scripts/check-layers.sh

cmake --preset ci >/dev/null
cmake --build --preset ci -j"$jobs"
ctest --preset ci -j"$jobs"

# The fuzz target links libjpeg built from Debian's source with its sanitizers.
bash fuzz/build_libjpeg.sh build/libjpeg-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target fuzz_picture fuzz_logreader
ctest --preset fuzz

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"
ctest --preset windows

# The quiz and the results program for Windows, against Qt and libjpeg-turbo
# cross-built from the archive's own sources (kept between runs, see the
# script), and their installer, run under wine: the installed quiz's saved
# entry is compared with the ci build's, made above.
bash scripts/windows-qt.sh >/dev/null
bash scripts/windows-libzip.sh >/dev/null
cmake --preset windows-gui >/dev/null
cmake --build --preset windows-gui -j"$jobs"
ctest --preset windows-gui

# The logic and widget tests once more under AddressSanitizer (leaks
# included) and UndefinedBehaviorSanitizer.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$jobs"
ctest --preset sanitize -j"$jobs"
