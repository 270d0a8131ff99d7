#!/usr/bin/env bash
# The installed programs at work: the quiz started from Program Files on
# what was installed alone shows its three windows (screenshots kept in
# SHOTS), and a final test taken by the keys of tests/e2e/quizkeys.sh saves
# into rezultat.txt an entry whose bytes equal those the Linux build saves
# for the same answers, name, age and date, the seconds line aside; the same
# bytes reach the class folder set at install time. The results program
# installed beside it opens that log and shows the entry.
#   installed_final_test.sh LINUX_PROJECT1 PICTURES SHOTS
source "$(dirname "$0")/wine.sh"
linux_quiz=$1 pictures=$2 shots=$3
[[ -x $linux_quiz ]] || fail "no Linux build of the quiz at $linux_quiz (build the ci preset first)"
unset WINEPATH
installed=$WINEPREFIX/drive_c/Program\ Files/Zachet
mkdir -p "$shots"

# Clicks "сохранить результат" until the log has an entry: the button shows
# only once the test's end has been drawn.
save_result() {
    local run=$1 log=$2 tries
    for tries in {1..20}; do
        click "$run" "${FORM3_SAVE[@]}"
        for _ in {1..10}; do
            [[ -s $log ]] && return
            sleep 0.2
        done
    done
    fail "no entry in $log after $tries presses of «сохранить результат»"
}

# take_final_test SHOT_PREFIX LOG: from the welcome window to the saved
# result, keeping a screenshot of each window.
take_final_test() {
    local prefix=$1 log=$2 selection run
    wait_window Form1 >/dev/null
    import -window root "$shots/$prefix-welcome.png"
    selection=$(open_selection)
    enter_final_test "$selection"
    import -window root "$shots/$prefix-selection.png"
    run=$(start_test "$selection" excel итоговый)
    answer_all "$run" "${FINAL_ANSWERS[@]}"
    save_result "$run" "$log"
    import -window root "$shots/$prefix-run.png"
}

# The first entry of a log (up to its empty line) without its seconds line.
entry_without_seconds() {
    awk 'BEGIN {RS = "\r\n"; ORS = "\r\n"} NR != 3 {print} $0 == "" {exit}' "$1"
}

start_display
linux_work=$(mktemp -d "${TMPDIR:-/tmp}/zachet-windows-final-XXXXXX")
trap 'rm -rf "$linux_work"; end_wine' EXIT
cp "$pictures"/*.jpg "$linux_work/"
: >"$linux_work/rezultat.txt"
mkdir -m 700 "$linux_work/runtime"
(cd "$linux_work" && exec env -u LC_ALL -u LC_TIME -u LANGUAGE -u ZACHET_CLASS_FOLDER \
    QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$linux_work/runtime" "$linux_quiz" \
    >"$linux_work/program.log" 2>&1) &
linux_pid=$!
take_final_test linux "$linux_work/rezultat.txt"
kill "$linux_pid"
wait "$linux_pid" 2>/dev/null || true

working=$(local_app_data)/quiz
rm -rf "$working"
(cd "$WINE_STATE" && exec wine "$installed/Project1.exe" >"$WINE_STATE/installed.log" 2>&1) &
take_final_test installed "$working/rezultat.txt"

linux_entry=$(entry_without_seconds "$linux_work/rezultat.txt" | od -An -c)
windows_entry=$(entry_without_seconds "$working/rezultat.txt" | od -An -c)
[[ $windows_entry == "$linux_entry" ]] ||
    fail "the Windows entry differs from the Linux one:
$windows_entry
the Linux one:
$linux_entry"
# The entry beside its run record (.run).
delivered=("$(test_class_folder)"/new/*[^n])
[[ ${#delivered[@]} == 1 ]] && cmp -s "${delivered[0]}" "$working/rezultat.txt" ||
    fail "the class folder did not get the entry: $(ls -la "$(test_class_folder)/new")"
echo "the Windows entry equals the Linux one, the seconds aside:"
iconv -f CP1251 -t UTF-8 "$working/rezultat.txt"

(cd "$WINE_STATE" && exec wine "$installed/zachet-results.exe" "$(windows_path "$working/rezultat.txt")" \
    >"$WINE_STATE/installed-results.log" 2>&1) &
wait_and_screenshot "rezultat.txt, записей: 1 — Результаты тестов" "$shots" installed-results
echo "the results program shows it; screenshots in $shots"
