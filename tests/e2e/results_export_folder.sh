#!/bin/bash
# The teacher's first export: Ctrl+E works while the name filter has the
# focus, as it has at start; the save dialog starts in the documents folder,
# and the next time where the last file went.
source "$(dirname "$0")/lib.sh"

DIALOG="Экспорт в CSV — Результаты тестов"
NAME_FILTER=(200 45)

prepare_workdir
log_entry 15.01.2006 "Иван" 12 95 80 >"$E2E_WORK/rezultat.txt"
home="$E2E_WORK/home"
mkdir -p "$home/Documents" "$home/отчёты"
start_display
HOME=$home start_results "$E2E_WORK/rezultat.txt"
window=$(wait_window "$(results_title rezultat.txt 1)")
wait_until "$WAIT_TIMEOUT" "the table" rect_drawn "$window" table 30 80 300 60

# Types `name` into the save dialog that Ctrl+E opens. Without a window
# manager a click makes the window active; the one on the name filter also
# gives it the focus.
export_named() {
    local name=$1 dialog
    # Its Cyrillic letters go on the keyboard map first (see type_into).
    "$XWIN" bind "$name"
    click "$window" "${NAME_FILTER[@]}"
    press_key "$window" ctrl+e
    dialog=$(wait_window "$DIALOG")
    tool xdotool key --window "$dialog" ctrl+a
    tool xdotool type --delay 20 -- "$name"
    tool xdotool key Return
    wait_window_gone "$DIALOG"
}

export_named первый.csv
wait_until "$WAIT_TIMEOUT" "the export in Documents" test -s "$home/Documents/первый.csv"
export_named "$home/отчёты/второй.csv"
wait_until "$WAIT_TIMEOUT" "the export in отчёты" test -s "$home/отчёты/второй.csv"
export_named третий.csv
wait_until "$WAIT_TIMEOUT" "the export beside the last one" test -s "$home/отчёты/третий.csv"
close_window "$window"
expect_exit 0
log "passed"
