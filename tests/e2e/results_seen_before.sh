#!/bin/bash
# A pupil looks at test 13's first questions, presses "выбрать новый тест"
# and takes the test again from a clean "начали"; later starts the program
# again and takes it once more. Each record says which questions had been
# shown before its run, and the teacher's program marks both runs
# "тест начинали заново". Then the quiz's memory of the questions is turned
# into a FIFO: the next run is saved as ever, no error is shown, and only
# the memory is lost.
source "$(dirname "$0")/lib.sh"
: "${RESULTS:?}"

prepare_workdir
class="$E2E_WORK/class"
mkdir -p "$class/tmp" "$class/new"
start_display
memory="$E2E_WORK/voprosy-pokazannye.json"

# Fills in the selection window as `name`; prints its id.
select_as() {
    local selection
    selection=$(open_selection)
    type_into "$selection" "${FORM2_NAME[@]}" "$1"
    type_into "$selection" "${FORM2_AGE[@]}" 12
    type_into "$selection" "${FORM2_DATE[@]}" 150106
    printf '%s\n' "$selection"
}

# Answers all five questions, saves and waits for the record in the class
# folder; then ends the program.
finish_and_save() {
    local run=$1 before
    wait_until "$WAIT_TIMEOUT" "the running test" rect_drawn "$run" running "${FORM3_NEXT_RECT[@]}"
    answer_all "$run" 3 1 1 3 2
    wait_until "$WAIT_TIMEOUT" "the save button" rect_drawn "$run" save-button "${FORM3_SAVE_RECT[@]}"
    before=$(find "$class/new" -name '*.run' | wc -l)
    click "$run" "${FORM3_SAVE[@]}"
    wait_until "$WAIT_TIMEOUT" "the record" eval '(($(find "$class/new" -name "*.run" | wc -l) == before + 1))'
    ! window_shown Project1 || fail "the save showed an error report"
    kill "$APP_PID"
    wait "$APP_PID" || true
    APP_PID=""
}

# The test chosen again after a look at its first three questions.
start_program ZACHET_CLASS_FOLDER="$class"
selection=$(select_as "Анна")
run=$(start_test "$selection" excel итоговый)
wait_until "$WAIT_TIMEOUT" "the running test" rect_drawn "$run" running "${FORM3_NEXT_RECT[@]}"
answer_all "$run" 1 2
click "$run" "${FORM3_NEW_TEST[@]}"
wait_until "$WAIT_TIMEOUT" "the run window to close" eval '! window_shown Form3'
# Subject and level are still ticked.
click "$selection" "${FORM2_START[@]}"
run=$(wait_window Form3)
click "$run" "${FORM3_START[@]}"
finish_and_save "$run"
[[ -s "$memory" ]] || fail "the quiz kept no memory of the questions shown"

# The program started again.
start_program ZACHET_CLASS_FOLDER="$class"
run=$(start_test "$(select_as "Борис")" excel итоговый)
finish_and_save "$run"

# The memory spoiled: a FIFO in its place.
rm -f "$memory"
mkfifo "$memory"
start_program ZACHET_CLASS_FOLDER="$class"
run=$(start_test "$(select_as "Вера")" excel итоговый)
finish_and_save "$run"
[[ -f "$memory" && ! -p "$memory" ]] || fail "the FIFO was not replaced by the memory"

records=$(cat "$class"/new/*.run)
(($(grep -c '"seenBefore"' <<<"$records") == 2)) || fail "expected two records with seenBefore: $records"
(cd "$E2E_WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL "$RESULTS" "$class" --csv "$E2E_WORK/entries.csv") ||
    fail "--csv failed"
csv=$(sed $'1s/^\xEF\xBB\xBF//; s/\r$//' "$E2E_WORK/entries.csv")
for expected in \
    '^15.01.2006;Анна;.*;"тест начинали заново; дата в записи не совпадает с датой сохранения; попытка 1 из 3"$' \
    '^15.01.2006;Борис;.*;"тест начинали заново; дата в записи не совпадает с датой сохранения; попытка 2 из 3"$' \
    '^15.01.2006;Вера;.*;"дата в записи не совпадает с датой сохранения; попытка 3 из 3"$'; do
    grep -q "$expected" <<<"$csv" || fail "no line «$expected» in: $csv"
done
log "passed"
