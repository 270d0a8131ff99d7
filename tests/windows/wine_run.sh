#!/usr/bin/env bash
# Runs a Windows test program under wine, quietly, in a wine prefix of its
# own under STATE (a folder in the build tree), with no display.
#   wine_run.sh STATE PROGRAM.exe [ARGUMENTS...]
# As root, the program runs as the unprivileged user "nobody" from a copy
# of the build's programs, so that read-only files are read-only to it as
# they are to a pupil on Windows (root may write anything, and wine keeps
# read-only as Unix permissions).
set -euo pipefail
state=$1 program=$2
shift 2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
unset WAYLAND_DISPLAY

run_as=()
if [[ $(id -u) -eq 0 ]]; then
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  mkdir -p "$state"
  # nobody needs a way in; a build tree under /root has none.
  if ! "${run_as[@]}" test -x "$state"; then
    state=/var/tmp/zachet-wine-tests
  fi
  mkdir -p "$state"
  chown nobody:nogroup "$state"
  copy=$(mktemp -d "$state/run.XXXXXX")
  trap 'rm -rf "$copy"' EXIT
  cp "$(dirname "$program")"/*.exe "$copy/"
  chown -R nobody:nogroup "$copy"
  program=$copy/$(basename "$program")
fi
mkdir -p "$state" 2>/dev/null || true
export WINEPREFIX=$state/prefix HOME=$state

# The first run creates the prefix; a lock keeps parallel tests from doing
# it twice at once.
"${run_as[@]}" flock "$state/prefix.lock" bash -c \
  '[[ -d $WINEPREFIX ]] || wine cmd /c exit >/dev/null 2>&1 || true'
cd "$(dirname "$program")"
"${run_as[@]}" wine "$program" "$@"
