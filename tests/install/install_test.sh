#!/usr/bin/env bash
# Installs the build into a fresh prefix, then starts the installed launcher
# for a new user: it must prepare the user's folder with the pictures and an
# empty result log, start the program there, and leave an existing log alone.
set -euo pipefail
build_dir=$1
root=$(mktemp -d)
# Without a launched program there is nothing to end ("kill 0" would end this
# whole process group, CTest included).
trap 'if [ -n "${launched:-}" ]; then kill "$launched" 2>/dev/null || true; fi; rm -rf "$root"' EXIT

cmake --install "$build_dir" --prefix "$root/prefix" >/dev/null
for file in bin/Project1 bin/quiz share/applications/quiz.desktop \
            share/icons/hicolor/scalable/apps/quiz.svg share/quiz/pictures/1121.jpg \
            bin/zachet-results share/applications/ru.zachet.Results.desktop \
            share/icons/hicolor/scalable/apps/zachet-results.svg; do
  [ -e "$root/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ "$(ls "$root/prefix/share/quiz/pictures" | wc -l)" -eq 34 ] || { echo "pictures missing"; exit 1; }
grep -q "^Exec=.*quiz$" "$root/prefix/share/applications/quiz.desktop"
grep -q "^Exec=.*/zachet-results %f$" "$root/prefix/share/applications/ru.zachet.Results.desktop"
# The results program answers --version without a display.
env -u DISPLAY -u WAYLAND_DISPLAY "$root/prefix/bin/zachet-results" --version | grep -q "^zachet-results "
env -u DISPLAY -u WAYLAND_DISPLAY "$root/prefix/bin/zachet-results" --help | grep -q "^Использование: zachet-results"

start_launcher() {
  HOME="$root/home" XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen "$root/prefix/bin/quiz" &
  launched=$!
}
wait_for() {
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  echo "timed out waiting for $1"; exit 1
}

workdir="$root/home/.local/share/quiz"
start_launcher
wait_for "$workdir/rezultat.txt"
sleep 0.5
kill -0 "$launched" || { echo "the program did not stay up"; exit 1; }
[ "$(readlink -f /proc/$launched/cwd)" = "$(readlink -f "$workdir")" ] || { echo "wrong working folder"; exit 1; }
kill "$launched"; wait "$launched" 2>/dev/null || true
[ "$(ls "$workdir"/*.jpg | wc -l)" -eq 34 ]
[ ! -s "$workdir/rezultat.txt" ]

printf 'saved\r\n' > "$workdir/rezultat.txt"
start_launcher
sleep 1
kill "$launched"; wait "$launched" 2>/dev/null || true
[ "$(cat "$workdir/rezultat.txt")" = $'saved\r' ] || { echo "the launcher touched the log"; exit 1; }
echo "install ok"
