# shellcheck shell=bash disable=SC2034  # the layout constants serve the cases
# The quiz's controls by their places in its window layouts and the steps
# through its windows, for the end-to-end cases (through lib.sh) and the
# Windows programs' tests under wine, which take the same steps. Needs the
# caller's wait_window NAME (prints the window's id), click WINDOW X Y and
# type_into WINDOW X Y TEXT.

# Client coordinates of the controls the cases press (centres of their
# rectangles in the window layouts).
FORM1_START=(333 160)          # "начали"
FORM2_NAME=(260 186)           # Edit1
FORM2_AGE=(260 218)            # Edit2
FORM2_DATE=(259 250)           # MaskEdit1
FORM2_START=(220 284)          # "начать тестирование"
FORM2_EXIT=(45 316)            # "выход"
# Check boxes by the first word of their captions; clicked on the box.
declare -A FORM2_BOX=(
    [excel]="48 80" [paint]="48 104" [word]="48 128"
    [предтест]="288 80" [промежуточный]="288 104" [итоговый]="288 128")
FORM3_START=(317 84)           # "начали"
FORM3_NEXT=(284 316)           # "следующий вопрос"
FORM3_SAVE=(481 316)           # "сохранить результат"
FORM3_NEW_TEST=(64 396)        # "выбрать новый тест"
FORM3_SAVE_RECT=(416 304 131 25)
FORM3_NEXT_RECT=(224 304 121 25)
# The radio button of answer n lies at top 160 + 48 (n - 1); clicked on its
# indicator.
answer_y() { echo $((168 + 48 * ($1 - 1))); }

# From the welcome window to the selection window; prints the latter's id.
open_selection() {
    local welcome
    welcome=$(wait_window Form1)
    click "$welcome" "${FORM1_START[@]}"
    wait_window "Выбор теста"
}

tick() {
    local window=$1 caption
    shift
    for caption in "$@"; do
        # shellcheck disable=SC2086  # "x y" splits into two arguments
        click "$window" ${FORM2_BOX[$caption]}
    done
}

# Ticks subject and level, starts the test and presses "начали" in the run
# window; prints the run window's id.
start_test() {
    local selection=$1 subject=$2 level=$3 run
    tick "$selection" "$subject" "$level"
    click "$selection" "${FORM2_START[@]}"
    run=$(wait_window Form3)
    click "$run" "${FORM3_START[@]}"
    printf '%s\n' "$run"
}

# Ticks the given answer numbers, pressing "следующий вопрос" after each.
answer_all() {
    local run=$1 reply
    shift
    for reply in "$@"; do
        click "$run" 88 "$(answer_y "$reply")"
        click "$run" "${FORM3_NEXT[@]}"
    done
}

# A final-level test as the cases take it: the test-taker's entries and 4 of
# 5 right answers of test 13 (excel, итоговый тест). The name has at most
# seven letters beyond ASCII: wine maps no more of the keys that xdotool
# types them with.
FINAL_NAME="Иван Иванов"
FINAL_AGE=35
FINAL_DATE_KEYS=071119
FINAL_DATE_SHOWN=07.11.2019 # the ru_RU short date format, dd.MM.yyyy
FINAL_ANSWERS=(3 1 1 3 1)   # right answers are 3 1 1 3 2: 4 of 5, 80%

# Types the final test's entries into the selection window.
enter_final_test() {
    local selection=$1
    type_into "$selection" "${FORM2_NAME[@]}" "$FINAL_NAME"
    type_into "$selection" "${FORM2_AGE[@]}" "$FINAL_AGE"
    type_into "$selection" "${FORM2_DATE[@]}" "$FINAL_DATE_KEYS"
}
