#!/bin/bash
# The results program opens a log given on its command line, sorts it by
# score (by value: 9 before 80 before 100) with a click on the column's
# header, and exports the sorted table to CSV in the Russian spreadsheet's
# format.
source "$(dirname "$0")/lib.sh"

# The score column is the last and fills the table's right part; its header
# lies below the menu and the filter bar.
SCORE_HEADER=(850 66)

prepare_workdir
{
    log_entry 15.01.2006 "Иван Петров" 12 95 80
    log_entry 16.01.2006 "Мария" 13 300 100
    printf 'посторонняя строка\r\n' | iconv -f UTF-8 -t CP1251
    log_entry 17.01.2006 "Петя" 11 40 9
} >"$E2E_WORK/rezultat.txt"
start_display
start_results "$E2E_WORK/rezultat.txt"

window=$(wait_window "$(results_title rezultat.txt 3)")
wait_until "$WAIT_TIMEOUT" "the table" rect_drawn "$window" table 30 80 300 60
click "$window" "${SCORE_HEADER[@]}"
screenshot sorted >/dev/null
export_csv "$window" "$E2E_WORK/sorted.csv"
expect_csv "$E2E_WORK/sorted.csv" $'Дата;Имя;Возраст;Время, с;Время, мин;Результат, %\r
17.01.2006;Петя;11;40;0,67;9\r
15.01.2006;Иван Петров;12;95;1,58;80\r
16.01.2006;Мария;13;300;5,00;100\r
'
close_window "$window"
expect_exit 0
log "passed"
