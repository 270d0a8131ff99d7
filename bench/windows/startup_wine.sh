#!/usr/bin/env bash
# The Windows quiz's start-up under wine against the plain Qt program with
# the same three windows built the same way (bench/windows/gui/), measured
# by build/ci/bench/wine_startup on a private Xvfb with a black root, in a
# wine prefix of its own whose server stays up between the programs, so
# that each start is the program's own and not wine's. Needs the ci and
# windows-gui builds (bash bench/run.sh builds the first; see the README
# for the second).
#   RUNS   start-ups of each program (default 15)
set -euo pipefail
RUNS=${RUNS:-15}
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=$root/build/windows-gui/bin
measure=$root/build/ci/bench/wine_startup
work=$(mktemp -d)
xvfb_pid=

cleanup() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

runtime_dir() { dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")"; }
windows_path() { echo "Z:${1//\//\\}"; }
qt=$(readlink -f "${XDG_CACHE_HOME:-$HOME/.cache}/zachet/windows-qt/current")
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$(windows_path "$qt/bin");$(windows_path "$(runtime_dir libstdc++-6.dll)");$(windows_path "$(runtime_dir libwinpthread-1.dll)")"
export LANG=ru_RU.UTF-8 LC_ALL=
unset WAYLAND_DISPLAY

# The prefix made without a display (wine's "updating" window would be the
# first window mapped), then a session of its own, whose server stays up.
DISPLAY= wine cmd /c exit >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true
wineserver -w
Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -noreset -nolisten tcp 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$work/display")"
wineserver -p
cd "$work"
"$measure" --runs "$RUNS" "$bin/Project1.exe" "$bin/plain_forms.exe"
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)."
