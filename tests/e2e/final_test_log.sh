#!/bin/bash
# A whole final-level test: the test-taker's entries, 4 of 5 right answers of
# test 13, and two presses of "сохранить результат", each of which appends
# the same five Windows-1251 lines with CR LF to rezultat.txt.
source "$(dirname "$0")/lib.sh"

# The test-taker and the answers (FINAL_*, 80%) are quizkeys.sh's, which
# the Windows programs' final test under wine takes too.
prepare_workdir
start_display
start_program

selection=$(open_selection)
enter_final_test "$selection"
screenshot entries >/dev/null
run=$(start_test "$selection" excel итоговый)

save_button_shown() { rect_drawn "$run" save-button "${FORM3_SAVE_RECT[@]}"; }
wait_until "$WAIT_TIMEOUT" "the running test" rect_drawn "$run" running "${FORM3_NEXT_RECT[@]}"
save_button_shown && fail "the save button shows before the test is finished"
answer_all "$run" "${FINAL_ANSWERS[@]}"
wait_until "$WAIT_TIMEOUT" "the save button" save_button_shown
screenshot finished >/dev/null

log_file="$E2E_WORK/rezultat.txt"
click "$run" "${FORM3_SAVE[@]}"
wait_until "$WAIT_TIMEOUT" "the first entry" test -s "$log_file"
first_size=$(file_size "$log_file")
click "$run" "${FORM3_SAVE[@]}"
wait_until "$WAIT_TIMEOUT" "the second entry" eval '(($(file_size "$log_file") == 2 * first_size))'

# The entry in hex, with the seconds as ASCII digits without leading zeros.
hex() { od -An -v -tx1 | tr -d ' \n'; }
cp1251_hex() { printf '%s' "$1" | iconv -f UTF-8 -t CP1251 | hex; }
crlf=0d0a
head_hex=$(cp1251_hex "$FINAL_DATE_SHOWN")$crlf$(cp1251_hex "имя - $FINAL_NAME возраст $FINAL_AGE")$crlf
time_hex=$(cp1251_hex "время прохождения теста ")
tail_hex=$(cp1251_hex "результат 80%")$crlf$crlf
entry_pattern="$head_hex$time_hex(30|3[1-9](3[0-9])*)$crlf$tail_hex"

file_hex=$(hex <"$log_file")
first_hex=${file_hex:0:$((2 * first_size))}
second_hex=${file_hex:$((2 * first_size))}
[[ "$first_hex" =~ ^$entry_pattern$ ]] ||
    fail "rezultat.txt entry differs: got $first_hex, expected $entry_pattern"
[[ "$second_hex" == "$first_hex" ]] ||
    fail "the second press appended $second_hex, not the same entry $first_hex"
log "passed"
