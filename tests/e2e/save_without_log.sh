#!/bin/bash
# "сохранить результат" with no rezultat.txt reports the error and creates
# no file; the program goes on, and saves once the file exists again.
source "$(dirname "$0")/lib.sh"

prepare_workdir
start_display
start_program

selection=$(open_selection)
run=$(start_test "$selection" word итоговый)
answer_all "$run" 3 3
wait_until "$WAIT_TIMEOUT" "the save button" rect_drawn "$run" save-button "${FORM3_SAVE_RECT[@]}"

log_file="$E2E_WORK/rezultat.txt"
rm "$log_file"
click "$run" "${FORM3_SAVE[@]}"
confirm_error_report
[[ -e "$log_file" ]] && fail "saving created rezultat.txt"

: >"$log_file"
click "$run" "${FORM3_SAVE[@]}"
wait_until "$WAIT_TIMEOUT" "an entry in the restored file" test -s "$log_file"
window_shown Project1 && fail "saving into the restored file was reported as an error"
log "passed"
