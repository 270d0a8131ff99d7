#!/bin/bash
# "начали" in the welcome window opens the selection window, whose "выход"
# ends the program normally.
source "$(dirname "$0")/lib.sh"

prepare_workdir
start_display
start_program

selection=$(open_selection)
screenshot selection >/dev/null
window_shown Form1 || fail "the welcome window went away on \"начали\""

click "$selection" "${FORM2_EXIT[@]}"
expect_exit 0
log "passed"
