#!/bin/bash
# Three pupils take test 13 with chosen answers and save into a class folder;
# the third presses "начали" again after two answers. The teacher's question
# view shows the exact share right and the options chosen per question in
# words, hardest first, the test named in its CSV, and the main table marks the run with a restart.
source "$(dirname "$0")/lib.sh"
: "${RESULTS:?}"

LAST_ATTEMPTS_ONLY=(762 370)  # the box of "Считать только последнюю попытку"

prepare_workdir
class="$E2E_WORK/class"
mkdir -p "$class/tmp" "$class/new"
start_display
me=$(id -un)

# Takes the test as `name`; answers given before "restart" are those of the
# run that "начали" begins again.
take_test() {
    local name=$1 reply selection run
    shift
    # Each pupil has an account of their own, never shown these questions:
    # the quiz's memory of them is the account's.
    rm -f "$E2E_WORK/voprosy-pokazannye.json"
    start_program ZACHET_CLASS_FOLDER="$class"
    selection=$(open_selection)
    type_into "$selection" "${FORM2_NAME[@]}" "$name"
    type_into "$selection" "${FORM2_AGE[@]}" 12
    type_into "$selection" "${FORM2_DATE[@]}" 150106
    run=$(start_test "$selection" excel итоговый)
    wait_until "$WAIT_TIMEOUT" "the running test" rect_drawn "$run" running "${FORM3_NEXT_RECT[@]}"
    for reply in "$@"; do
        if [[ "$reply" == restart ]]; then
            click "$run" "${FORM3_START[@]}"
        else
            answer_all "$run" "$reply"
        fi
    done
    wait_until "$WAIT_TIMEOUT" "the save button" rect_drawn "$run" save-button "${FORM3_SAVE_RECT[@]}"
    local before
    before=$(find "$class/new" -name '*.run' | wc -l)
    click "$run" "${FORM3_SAVE[@]}"
    wait_until "$WAIT_TIMEOUT" "the record of $name" eval '(($(find "$class/new" -name "*.run" | wc -l) == before + 1))'
    kill "$APP_PID"
    wait "$APP_PID" || true
    APP_PID=""
}

# Right answers of test 13: 3 1 1 3 2.
take_test "Анна" 3 1 1 3 2          # 5 right
take_test "Борис" 3 2 2 1 2         # 2 right: questions 1 and 5
take_test "Вера" 1 1 restart 1 2 1 3 2  # 3 right: questions 3, 4 and 5
(($(find "$class/new" -type f | wc -l) == 6)) || fail "expected three entries and three records: $(ls "$class/new")"

results=$RESULTS
RESULTS=env start_results ZACHET_CLASS_FOLDER="$class" "$results"
window=$(wait_window "$(results_title class 3)")

# The main table marks Vera's run; the same account saved all three.
export_csv "$window" "$E2E_WORK/entries.csv"
grep -q "^15.01.2006;Вера;.*;\"тест начинали заново; дата в записи не совпадает с датой сохранения; попытка 3 из 3\""$'\r'"$" "$E2E_WORK/entries.csv" ||
    fail "Vera's restart is not marked: $(cat "$E2E_WORK/entries.csv")"
grep -q "^15.01.2006;Борис;.*;\"дата в записи не совпадает с датой сохранения; попытка 2 из 3\""$'\r'"$" "$E2E_WORK/entries.csv" ||
    fail "Boris's row is marked otherwise: $(cat "$E2E_WORK/entries.csv")"

# One account saved all three, so only with every attempt counted are there
# three pupils.
click "$window" "${LAST_ATTEMPTS_ONLY[@]}"
press_key "$window" ctrl+t
view=$(wait_window "Вопросы теста — Результаты тестов")
screenshot questions >/dev/null
export_csv "$view" "$E2E_WORK/questions.csv"
# Shares and options by hand (А, Б, В): 1: 3 3 1, 2: 1 2 2, 3: 1 2 1, 4: 3 1 3,
# 5: 2 2 2; a row per option, in words. Discrimination: upper Анна, lower
# Борис. Times vary: not compared.
expected=(
    "Тест;№;Вопрос;Верно, %;Медиана времени, с;Различение D (27 %);Ответов;Вариант;Ответ;Верный;Выбрали"
    "excel, итоговый тест (13);2;Каким образом можно переходить от одного рабочего листа к другому в пределах рабочей книги:;33;T;1,00;3;1;1. Ярлычками листов;1;1"
    "excel, итоговый тест (13);2;Каким образом можно переходить от одного рабочего листа к другому в пределах рабочей книги:;33;T;1,00;3;2;2. Новым документом;0;2"
    "excel, итоговый тест (13);1;\"Что можно ввести в \"\"строку формул\"\":\";67;T;0,00;3;1;1. Цифры;0;1"
    "excel, итоговый тест (13);1;\"Что можно ввести в \"\"строку формул\"\":\";67;T;0,00;3;2;2. Буквы;0;0"
    "excel, итоговый тест (13);1;\"Что можно ввести в \"\"строку формул\"\":\";67;T;0,00;3;3;3. Всё;1;2"
    "excel, итоговый тест (13);3;Можно ли присвоить ячейке имя:;67;T;1,00;3;1;1. Да;1;2"
    "excel, итоговый тест (13);3;Можно ли присвоить ячейке имя:;67;T;1,00;3;2;2. Нет;0;1"
    "excel, итоговый тест (13);4;Сколько символов можно записать в одну ячейку:;67;T;1,00;3;1;1. От 1 до 10;0;1"
    "excel, итоговый тест (13);4;Сколько символов можно записать в одну ячейку:;67;T;1,00;3;2;2. От 1 до 100;0;0"
    "excel, итоговый тест (13);4;Сколько символов можно записать в одну ячейку:;67;T;1,00;3;3;3. От 1 и выше;1;2"
    "excel, итоговый тест (13);5;. Можно ли добавить рисунок в таблицу:;100;T;0,00;3;1;1. Нет;0;0"
    "excel, итоговый тест (13);5;. Можно ли добавить рисунок в таблицу:;100;T;0,00;3;2;2. Да;1;3"
)
mapfile -t got < <(sed $'1s/^\xEF\xBB\xBF//; s/\r$//' "$E2E_WORK/questions.csv" | awk -F';' -v OFS=';' 'NR > 1 {$5 = "T"} 1')
((${#got[@]} == ${#expected[@]})) || fail "the question table has ${#got[@]} lines: $(cat "$E2E_WORK/questions.csv")"
for k in "${!expected[@]}"; do
    [[ "${got[k]}" == "${expected[k]}" ]] || fail "line $((k + 1)): got «${got[k]}», expected «${expected[k]}»"
done
log "passed"
