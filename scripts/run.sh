#!/usr/bin/env bash
# Builds the program and starts it in a working directory that holds its
# pictures and the result log. Results stay in run/rezultat.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"

workdir=run
mkdir -p "$workdir"
cp -u pictures/*.jpg "$workdir"/
[ -e "$workdir/rezultat.txt" ] || : > "$workdir/rezultat.txt"

# Keep the user's regional settings; where none are set, use the program's
# own language, whose date format the default date entry is written in.
current="${LC_ALL:-${LC_TIME:-${LANG:-}}}"
case "$current" in
  ""|C|C.*|POSIX) export LANG=ru_RU.UTF-8; unset LC_ALL LC_TIME ;;
esac

# Qt wants a private runtime folder; a root shell without a login session
# has none, and Qt would warn about it.
if [[ -z "${XDG_RUNTIME_DIR:-}" ]]; then
  XDG_RUNTIME_DIR=$(mktemp -d)  # mode 0700, as the folder must be
  export XDG_RUNTIME_DIR
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

cd "$workdir"
../build/release/src/Project1
