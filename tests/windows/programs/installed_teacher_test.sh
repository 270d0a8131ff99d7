#!/usr/bin/env bash
# The installed quiz with a teacher's test, as the Start-menu entry
# «Зачёт — тесты учителя» starts it (--tests): the list shows the test of
# the working folder's tests/ by its title (read from the test file through
# libzip), and the test taken by keys, as tests/e2e/teacher_tests_list.sh
# takes it on Linux, saves its entry into rezultat.txt. Screenshots in SHOTS.
#   installed_teacher_test.sh MAKETEST SHOTS
source "$(dirname "$0")/wine.sh"
maketest=$1 shots=$2
[[ -x $maketest ]] || fail "no Linux build of the test maker at $maketest (build the ci preset first)"
unset WINEPATH
installed=$WINEPREFIX/drive_c/Program\ Files/Zachet
mkdir -p "$shots"

# Keys to the window wine shows, once it has the keyboard.
keys() {
    local window=$1
    shift
    xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
    xdotool key --delay 100 "$@"
}
type_text() {
    "${XWIN:?}" bind "$2"
    xdotool windowfocus "$1"
    xdotool type --delay 50 -- "$2"
}

start_display
working=$(local_app_data)/quiz
rm -rf "$working"
mkdir -p "$working/tests"
"$maketest" "$working/tests/geo.ztest" 0
(cd "$WINE_STATE" && exec wine "$installed/Project1.exe" --tests >"$WINE_STATE/teacher.log" 2>&1) &
list=$(wait_window "Зачёт: тесты учителя")
import -window root "$shots/installed-teacher-list.png"
keys "$list" Return
start=$(wait_window "География, 7 класс")
type_text "$start" "Аня"
keys "$start" Tab
type_text "$start" 10
keys "$start" Return
run=$(wait_window "География, 7 класс — Аня")
keys "$run" Tab space alt+Right alt+Right alt+Right alt+Right alt+Right alt+Right
# The questions left without an answer are named; the next press ends it.
keys "$run" alt+Right
wait_until 30 "the teacher's test's entry" test -s "$working/rezultat.txt"
import -window root "$shots/installed-teacher-run.png"
entry=$(iconv -f CP1251 -t UTF-8 "$working/rezultat.txt")
grep -qx $'имя - Аня возраст 10\r' <<<"$entry" || fail "not the pupil's entry: $entry"
echo "the teacher's test saved:"
echo "$entry"
