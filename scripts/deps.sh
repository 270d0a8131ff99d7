#!/usr/bin/env bash
# Installs the Debian packages the program needs to build and run ("run"),
# or to build and run every test ("test"). Installs only what is missing.
set -euo pipefail

run_packages=(cmake g++ make qt6-base-dev qt6-charts-dev qt6-translations-l10n libjpeg62-turbo-dev libfontconfig-dev fonts-liberation locales)
test_packages=("${run_packages[@]}" libgtest-dev libbenchmark-dev libx11-dev clang libclang-rt-14-dev
               xvfb xauth xdotool x11-utils imagemagick)

case "${1:-}" in
  run) wanted=("${run_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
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
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The program's own language, for runs where the user has set no locale.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  locale-gen ru_RU.UTF-8 >/dev/null
fi
