#!/bin/bash
# The close box of the welcome window ends the program, even while the test
# window runs a test.
source "$(dirname "$0")/lib.sh"

prepare_workdir
start_display
start_program

selection=$(open_selection)
run=$(start_test "$selection" excel промежуточный)
wait_until "$WAIT_TIMEOUT" "the running test" rect_drawn "$run" running "${FORM3_NEXT_RECT[@]}"

close_window "$(find_window Form1)"
expect_exit 0 5
log "passed"
