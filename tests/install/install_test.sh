#!/usr/bin/env bash
# Installs the build into a fresh prefix (with a space in it, as a desktop
# entry must quote such a path), then starts the installed launcher for a new
# user: it must prepare the user's folder with the pictures and an empty
# result log, start the program there, leave an existing log alone, and
# after an upgrade refresh the pictures that changed; the folder and a new
# log are the user's alone; the class folder named in the system-wide
# setting reaches the quiz and the results program, each reading it itself.
set -euo pipefail
build_dir=$1
root=$(mktemp -d)
# Without a launched program there is nothing to end ("kill 0" would end this
# whole process group, CTest included).
trap 'if [ -n "${launched:-}" ]; then kill "$launched" 2>/dev/null || true; fi; rm -rf "$root"' EXIT
prefix="$root/school install"
picture_list=$(cd "$(dirname "$0")/../../pictures" && pwd)/pictures.txt
# The folder holds exactly the listed pictures.
has_the_pictures() { diff <(cd "$1" && ls -- *.jpg | LC_ALL=C sort) <(LC_ALL=C sort "$picture_list"); }

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for file in bin/zachet libexec/zachet/Project1 share/applications/ru.zachet.Quiz.desktop \
            share/icons/hicolor/scalable/apps/zachet.svg share/icons/hicolor/48x48/apps/zachet.png \
            share/zachet/pictures/1121.jpg bin/zachet-results share/applications/ru.zachet.Results.desktop \
            share/icons/hicolor/scalable/apps/zachet-results.svg bin/zachet-editor \
            share/man/man1/zachet-editor.1.gz share/applications/ru.zachet.Editor.desktop \
            share/icons/hicolor/scalable/apps/zachet-editor.svg; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
has_the_pictures "$prefix/share/zachet/pictures" || { echo "pictures missing"; exit 1; }
entry="$prefix/share/applications/ru.zachet.Quiz.desktop"
grep -qxF "Exec=\"$prefix/bin/zachet\"" "$entry" ||
  { echo "Exec= does not name the installed launcher:"; grep '^Exec=' "$entry"; exit 1; }
desktop-file-validate "$entry"
results_entry="$prefix/share/applications/ru.zachet.Results.desktop"
grep -qxF "Exec=\"$prefix/bin/zachet-results\" %f" "$results_entry" ||
  { echo "Exec= does not name the installed results program:"; grep '^Exec=' "$results_entry"; exit 1; }
desktop-file-validate "$results_entry"
editor_entry="$prefix/share/applications/ru.zachet.Editor.desktop"
grep -qxF "Exec=\"$prefix/bin/zachet-editor\" %f" "$editor_entry" ||
  { echo "Exec= does not name the installed editor:"; grep '^Exec=' "$editor_entry"; exit 1; }
desktop-file-validate "$editor_entry"
tests_entry="$prefix/share/applications/ru.zachet.Tests.desktop"
grep -qxF "Exec=\"$prefix/bin/zachet\" --tests" "$tests_entry" ||
  { echo "Exec= does not run the installed launcher with --tests:"; grep '^Exec=' "$tests_entry"; exit 1; }
desktop-file-validate "$tests_entry"
# Both commands answer --help and --version in Russian without a display;
# the launcher prepares no folder for them.
for command in zachet zachet-results; do
  HOME="$root/home" env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$command" --version | grep -qx "$command [0-9.]*"
  HOME="$root/home" env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$command" --help | grep -q "^Использование: $command "
done
HOME="$root/home" env -u DISPLAY "$prefix/bin/zachet-editor" --help | grep -q "zachet-editor --import ИСТОЧНИК"
[ ! -e "$root/home" ] || { echo "--help or --version prepared a working folder"; exit 1; }
# Both refuse an unknown option (status 2) and say a missing display (status
# 1) in Russian, the launcher passing the program's status on.
said_with() {
  local expected=$1 first_line=$2 status=0
  shift 2
  HOME="$root/other home" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    "$@" 2>"$root/said" || status=$?
  [ "$status" = "$expected" ] && [ "$(head -n1 "$root/said")" = "$first_line" ] ||
    { echo "$*: status $status, said:"; cat "$root/said"; exit 1; }
}
# The editor's window, opened without a display, says so the same way.
said_with 1 "Не удалось подключиться к экрану: не задана переменная DISPLAY. Запустите программу в графическом сеансе." \
  "$prefix/bin/zachet-editor"
for command in zachet zachet-results; do
  said_with 2 "$command: неизвестный ключ «--bogus»" "$prefix/bin/$command" --bogus
  said_with 1 "Не удалось подключиться к экрану: не задана переменная DISPLAY. Запустите программу в графическом сеансе." \
    "$prefix/bin/$command"
done

start_launcher() {
  HOME="${1:-$root/home}" XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen "$prefix/bin/zachet" &
  launched=$!
}
mode_of() { stat -c %a "$1"; }
wait_for() {
  for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done
  echo "timed out waiting for $1"; exit 1
}
stop_launched() { kill "$launched"; wait "$launched" 2>/dev/null || true; }

workdir="$root/home/.local/share/quiz"
start_launcher
wait_for "$workdir/rezultat.txt"
sleep 0.5
kill -0 "$launched" || { echo "the program did not stay up"; exit 1; }
[ "$(readlink -f /proc/$launched/cwd)" = "$(readlink -f "$workdir")" ] || { echo "wrong working folder"; exit 1; }
stop_launched
has_the_pictures "$workdir"
[ ! -s "$workdir/rezultat.txt" ]
# Another pupil cannot read the folder nor the log.
[ "$(mode_of "$workdir")" = 700 ] || { echo "working folder made $(mode_of "$workdir")"; exit 1; }
[ "$(mode_of "$workdir/rezultat.txt")" = 600 ] || { echo "log made $(mode_of "$workdir/rezultat.txt")"; exit 1; }

# A folder and a log the user already has keep their permissions.
own="$root/own home/.local/share/quiz"
mkdir -p "$own" && chmod 750 "$own"
printf 'kept\r\n' > "$own/rezultat.txt" && chmod 640 "$own/rezultat.txt"
start_launcher "$root/own home"
wait_for "$own/1121.jpg"
stop_launched
[ "$(mode_of "$own")" = 750 ] && [ "$(mode_of "$own/rezultat.txt")" = 640 ] ||
  { echo "existing folder or log changed its permissions"; exit 1; }

# An upgrade changes one picture; the user has saved a result meanwhile.
printf 'saved\r\n' > "$workdir/rezultat.txt"
cp "$prefix/share/zachet/pictures/2220.jpg" "$prefix/share/zachet/pictures/1121.jpg"
start_launcher
sleep 1
stop_launched
[ "$(cat "$workdir/rezultat.txt")" = $'saved\r' ] || { echo "the launcher touched the log"; exit 1; }
cmp "$prefix/share/zachet/pictures/1121.jpg" "$workdir/1121.jpg" ||
  { echo "the changed picture was not refreshed"; exit 1; }

# A class folder named in the system-wide setting reaches the program, which
# reads the setting itself and delivers at start what waited in the user's
# outbox.
mkdir -p "$root/class room/tmp" "$root/class room/new" "$workdir/outbox/new"
printf '# class_folder = /not/this\n  class_folder =  %s  \n' "$root/class room" \
  > "$prefix/etc/zachet/classroom.conf"
waiting=1700000000.M000001P42R0123456789abcdef.pc-1.13.pupil
printf 'entry\r\n' > "$workdir/outbox/new/$waiting"
start_launcher
wait_for "$root/class room/new/$waiting"
stop_launched
[ "$(cat "$root/class room/new/$waiting")" = $'entry\r' ]
[ ! -e "$workdir/outbox/new/$waiting" ] || { echo "delivered entry left in the outbox"; exit 1; }

# A teacher's test named relative to where the launcher was started reaches
# the program, which runs in the working folder, by its absolute name.
mkdir -p "$root/lesson"
"$build_dir/tests/e2e/e2e_maketest" "$root/lesson/geo.ztest"
(cd "$root/lesson" && exec env HOME="$root/home" XDG_DATA_HOME= QT_QPA_PLATFORM=offscreen \
  "$prefix/bin/zachet" --test geo.ztest) &
launched=$!
given() { tr '\0' '\n' < "/proc/$launched/cmdline" 2>/dev/null | tail -n1; }
for _ in $(seq 100); do [ "$(given)" = "$root/lesson/geo.ztest" ] && break; sleep 0.1; done
[ "$(given)" = "$root/lesson/geo.ztest" ] || { echo "the test file reached the program as $(given)"; exit 1; }
stop_launched

# The results program, started as its menu entry starts it (no launcher, no
# variable), opens the class folder of the setting: it lands first in the
# program's list of recent sources.
HOME="$root/teacher" XDG_CONFIG_HOME="$root/teacher/config" QT_QPA_PLATFORM=offscreen \
  env -u ZACHET_CLASS_FOLDER "$prefix/bin/zachet-results" &
launched=$!
recent="$root/teacher/config/zachet/zachet-results.conf"
for _ in $(seq 100); do grep -qF "$root/class room" "$recent" 2>/dev/null && break; sleep 0.1; done
stop_launched
grep -qF "$root/class room" "$recent" || { echo "the results program did not open the class folder"; exit 1; }
echo "install ok"
