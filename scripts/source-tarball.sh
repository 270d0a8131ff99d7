#!/usr/bin/env bash
# Makes the source tarball zachet-<version>.tar.xz from git: exactly the
# tracked files, as they are in this checkout (uncommitted changes to them
# included), dated by the last commit. Lands in the given folder (default
# build/).
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir=$(realpath -m "${1:-build}")

version=$(sed -n 's/^project([^)]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "no project version in CMakeLists.txt" >&2; exit 1; }
# A commit of the working tree's tracked files; the last commit when there
# are no changes.
tree=$(git stash create)
tree=${tree:-HEAD}

mkdir -p "$out_dir"
tarball=$out_dir/zachet-$version.tar.xz
git archive --format=tar --prefix="zachet-$version/" "$tree" | xz -9 >"$tarball"
echo "Source tarball: $tarball"
