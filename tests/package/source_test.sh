#!/usr/bin/env bash
# The source tarball made by scripts/source-tarball.sh holds exactly the
# files git tracks in this checkout, among them the licence, and configures
# on its own.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$source_dir/scripts/source-tarball.sh" "$work/out" >/dev/null
tarballs=("$work"/out/zachet-*.tar.xz)
[[ ${#tarballs[@]} -eq 1 && -f ${tarballs[0]} ]] || fail "no single source tarball"
prefix=$(basename "${tarballs[0]}" .tar.xz)/

diff <(tar -tJf "${tarballs[0]}" | grep -v '/$' | sed "s|^$prefix||" | LC_ALL=C sort) \
     <(git -C "$source_dir" -c core.quotepath=off ls-files | LC_ALL=C sort) ||
  fail "the tarball's files are not the tracked files (< tarball only, > git only)"

tar -xJf "${tarballs[0]}" -C "$work"
[[ -f $work/$prefix/LICENSE && -f $work/$prefix/packaging/debian/copyright ]] || fail "licence files missing"
cmake -S "$work/$prefix" -B "$work/build" -DZACHET_BUILD_TESTS=OFF >/dev/null ||
  fail "the unpacked tarball does not configure"
echo "source tarball ok"
