#!/usr/bin/env bash
# Builds the Debian package: installs what the build needs, builds the
# program with Debian's hardening flags and makes the .deb with cpack.
# The package lands in the build folder (default build/package).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath -m "${1:-build/package}")

bash scripts/deps.sh package
# CMake reads these on the first configure of a build folder.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS

cmake --preset package -B "$build_dir" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
rm -f "$build_dir"/zachet_*.deb
(cd "$build_dir" && cpack -G DEB)
echo "Package: $(ls "$build_dir"/zachet_*.deb)"
