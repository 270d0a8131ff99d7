#!/bin/bash
# An age typed as letters is reported in a "Project1" message box with a
# stop icon and opens no test; once the report is confirmed the selection
# window goes on working.
source "$(dirname "$0")/lib.sh"

prepare_workdir
start_display
start_program

selection=$(open_selection)
type_into "$selection" "${FORM2_AGE[@]}" abc
tick "$selection" excel предтест
click "$selection" "${FORM2_START[@]}"

confirm_error_report
window_shown Form3 && fail "the test window opened despite the invalid age"

type_into "$selection" "${FORM2_AGE[@]}" 35
click "$selection" "${FORM2_START[@]}"
wait_window Form3 >/dev/null
window_shown Project1 && fail "a valid age was reported as an error"
screenshot after-fix >/dev/null
log "passed"
