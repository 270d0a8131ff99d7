#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run ("run"),
# to build its Debian package ("package"), or to build and run every test
# ("test"). Installs only what is missing.
set -euo pipefail

# libxkbcommon-dev: Qt's CMake files look for it and report its absence.
# orca, speech-dispatcher, at-spi2-core, dbus: the screen reader's test
# (label orca) runs Orca on a private session bus.
# fonts-dejavu-core: with Liberation alone, fontconfig's sans-serif (Qt's
# default font) is Liberation Mono.
# libzip-dev: the test files are ZIP archives.
# fonts-wine: without wine's own fonts the Windows programs under wine draw
# a serif font and cut the date fields.
# ninja-build: the Windows Qt build (scripts/windows-qt.sh).
# zip, unzip, time: the yardsticks of the test file's benchmark, and the
# peak memory of a tool it runs.
# nsis: the Windows installer (packaging/windows/).
# libz-mingw-w64-dev: the zlib the Windows libzip is built against
# (scripts/windows-libzip.sh).
run_packages=(cmake g++ make qt6-base-dev libjpeg62-turbo-dev libzip-dev libfontconfig-dev libxkbcommon-dev
              librsvg2-bin qt6-translations-l10n fonts-liberation
              fonts-dejavu-core locales)
package_packages=("${run_packages[@]}" dpkg-dev file)
test_packages=("${package_packages[@]}" libgtest-dev libbenchmark-dev libx11-dev clang libclang-rt-14-dev nasm libjpeg-turbo-progs
               xvfb xauth xdotool x11-utils imagemagick qt6-tools-dev valgrind
               lintian man-db desktop-file-utils appstream g++-mingw-w64-x86-64-posix wine wine64
               qt6-base-private-dev orca speech-dispatcher at-spi2-core dbus procps
               fonts-wine ninja-build nsis libz-mingw-w64-dev git xz-utils debootstrap debian-archive-keyring fontconfig poppler-utils
               clang-format python3-jsonschema libxml2-utils zip unzip time)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  package) wanted=("${package_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 run|package|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The program's own language, for runs where the user has set no locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  locale-gen ru_RU.UTF-8 >/dev/null
fi
