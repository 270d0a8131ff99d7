#!/usr/bin/env bash
# The source tarball: made by cpack from the package's build folder, it holds
# the licence and everything a build needs (it configures on its own), and
# nothing of the checkout's build folders or git data.
set -euo pipefail
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build_dir" && cpack --config CPackSourceConfig.cmake -B "$work/out" >/dev/null)
tarballs=("$work"/out/zachet-*.tar.xz)
[[ -f ${tarballs[0]} ]] || fail "no source tarball"
tar -xJf "${tarballs[0]}" -C "$work"
source_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'zachet-*')
[[ -f $source_dir/LICENSE && -f $source_dir/packaging/debian/copyright ]] || fail "licence files missing"
tar -tJf "${tarballs[0]}" | grep -E '/(build|run)/|/\.git(/|$)' && fail "build output or git data in the tarball"
cmake -S "$source_dir" -B "$work/build" -DQUIZ_BUILD_TESTS=OFF >/dev/null ||
  fail "the unpacked tarball does not configure"
echo "source tarball ok"
