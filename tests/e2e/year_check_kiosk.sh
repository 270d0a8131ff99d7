#!/bin/bash
# The date box's year check on a display without a window manager, as in a
# kiosk: nobody hands the activation back to the selection window after the
# error report, so the next press on "начать тестирование" arrives while the
# window is not active. The check must hold for that press and every later
# one, and a corrected year lets the test start. After a report the keys go
# to the date box again wherever the pointer is, and Escape there brings the
# date back.
source "$(dirname "$0")/lib.sh"

prepare_workdir
start_display
start_program

selection=$(open_selection)
tick "$selection" excel предтест
# "15.01.06" loses the last digit of its year.
click "$selection" "${FORM2_DATE[@]}"
press_key "$selection" End
press_key "$selection" BackSpace

for press in 1 2 3; do
    click "$selection" "${FORM2_START[@]}"
    confirm_error_report
    sleep 0.5
    window_shown Form3 && fail "press $press opened the test window with an incomplete year"
    log "press $press refused"
done

click "$selection" "${FORM2_DATE[@]}"
for key in End BackSpace 0 7; do
    press_key "$selection" "$key"
done
click "$selection" "${FORM2_START[@]}"
run=$(wait_window Form3)
window_shown Project1 && fail "the corrected year was reported as an error"
log "the corrected year starts the test"

# Back to the selection, the year incomplete again, one refused press.
click "$run" "${FORM3_NEW_TEST[@]}"
wait_window_gone Form3
click "$selection" "${FORM2_DATE[@]}"
press_key "$selection" End
press_key "$selection" BackSpace
click "$selection" "${FORM2_START[@]}"
confirm_error_report
# The pointer away from every window: the keys go where the focus is.
tool xdotool mousemove 1010 750 key Escape
click "$selection" "${FORM2_START[@]}"
wait_window Form3 >/dev/null
window_shown Project1 && fail "Escape did not bring the date back"
log "passed"
