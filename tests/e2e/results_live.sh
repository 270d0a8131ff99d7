#!/bin/bash
# An entry appended to the open log (as a quiz saving into it does) appears
# in the table by itself; the export then holds it too.
source "$(dirname "$0")/lib.sh"

prepare_workdir
log_entry 15.01.2006 "Иван" 12 95 80 >"$E2E_WORK/rezultat.txt"
start_display
start_results "$E2E_WORK/rezultat.txt"

window=$(wait_window "$(results_title rezultat.txt 1)")
log_entry 16.01.2006 "Мария" 13 300 100 >>"$E2E_WORK/rezultat.txt"
window=$(wait_window "$(results_title rezultat.txt 2)")
log_entry 17.01.2006 "Петя" 11 40 9 >>"$E2E_WORK/rezultat.txt"
window=$(wait_window "$(results_title rezultat.txt 3)")
screenshot grown >/dev/null
export_csv "$window" "$E2E_WORK/grown.csv"
expect_csv "$E2E_WORK/grown.csv" $'Дата;Имя;Возраст;Время, с;Время, мин;Результат, %\r
15.01.2006;Иван;12;95;1,58;80\r
16.01.2006;Мария;13;300;5,00;100\r
17.01.2006;Петя;11;40;0,67;9\r
'
close_window "$window"
expect_exit 0
log "passed"
