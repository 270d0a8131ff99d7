#!/bin/bash
# Without a collector the marks go by what the teacher's program has seen:
# an entry rewritten after the window showed it (sed -i, its time set back
# with touch -d) is marked in the next session, and a class folder that an
# administrator copied with cp -a is told apart by itself, none of its
# entries marked as changed.
source "$(dirname "$0")/lib.sh"
: "${DELIVER:?}"

prepare_workdir
folder="$E2E_WORK/class"
mkdir -p "$folder/tmp" "$folder/new"
me=$(id -un)
now=$(date +%s)
# Delivered on three days, dated as their names; their times as then.
for days in 3 2 1; do
    at=$((now - days * 86400))
    tool "$DELIVER" "$folder" "$at" "pc-0$days" "1$days" "$me" "$(date -d "@$at" +%d.%m.%Y)" "Ученик $days" 12 95 40
    touch -d "@$at" "$folder"/new/"$at".*
done
cp -a "$folder" "$E2E_WORK/copy"
start_display

start_results "$E2E_WORK/copy"
window=$(wait_window "$(results_title copy 3)")
export_csv "$window" "$E2E_WORK/copy.csv"
close_window "$window"
expect_exit 0
copied="не проверено (папка скопирована или восстановлена)"
(($(grep -c ";$copied"$'\r$' "$E2E_WORK/copy.csv") == 3)) ||
    fail "the copy's entries are not told as copied: $(cat "$E2E_WORK/copy.csv")"
! grep -q "изменено после сдачи" "$E2E_WORK/copy.csv" || fail "a copied entry is marked as changed"

# The same folder, new to the program, delivered today: seen once, then a
# pupil's edit with its old time put back.
rm -rf "$folder/new"/*
tool "$DELIVER" "$folder" "$now" pc-01 13 "$me" "$(date -d "@$now" +%d.%m.%Y)" "Иван" 12 95 40
tool "$DELIVER" "$folder" "$now" pc-02 23 "$me" "$(date -d "@$now" +%d.%m.%Y)" "Мария" 12 95 50
start_results "$folder"
window=$(wait_window "$(results_title class 2)")
close_window "$window"
expect_exit 0
entry=$(ls "$folder"/new/*.pc-01.13.*)
stamp=$(stat -c %y "$entry")
sed -i 's/ 40%/ 100%/' "$entry"
touch -d "$stamp" "$entry"
start_results "$folder"
window=$(wait_window "$(results_title class 2)")
export_csv "$window" "$E2E_WORK/edited.csv"
close_window "$window"
expect_exit 0
grep -q ";Иван;12;95;1,58;100;.*;изменено после сдачи"$'\r$' "$E2E_WORK/edited.csv" ||
    fail "the edited entry is not marked: $(cat "$E2E_WORK/edited.csv")"
grep -q ";Мария;12;95;1,58;50;.*;$me;"$'\r$' "$E2E_WORK/edited.csv" ||
    fail "the untouched entry is marked: $(cat "$E2E_WORK/edited.csv")"
log "passed"
