#!/bin/sh
# Remakes the seed pictures in corpus/ with make_seeds.cpp.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tool=$(mktemp -d)
trap 'rm -rf "$tool"' EXIT
c++ -std=c++20 -O1 -o "$tool/make_seeds" "$here/make_seeds.cpp" -ljpeg
mkdir -p "$here/corpus"
"$tool/make_seeds" "$here/corpus"
