#!/bin/bash
# Three pupils take the pupils' copy of a teacher's test through the real
# program into a class folder; the teacher's key is the one the editor kept
# when it published the copy. The results program scores the three runs
# with it, and its question view gives their answers in words: the options
# ticked, the typed forms grouped ("Волга" with "волга"), the numbers by
# value ("3,14" with "3.14"), the ones left unanswered.
source "$(dirname "$0")/lib.sh"
: "${RESULTS:?}"

TITLE="География, 7 класс"

prepare_workdir
class="$E2E_WORK/class"
mkdir -p "$class/tmp" "$class/new"
"$MAKETEST" "$E2E_WORK/geo.ztest"
"$MAKETEST" "$E2E_WORK/copy.ztest" 0 --pupils
# Where the editor keeps the key of each copy it publishes, by the copy's hash.
published="$E2E_WORK/data/zachet/zachet-editor/published"
mkdir -p "$published"
cp "$E2E_WORK/geo.ztest" "$published/$(sha256sum "$E2E_WORK/copy.ztest" | cut -d' ' -f1).ztest"
start_display

# Takes the copy as `name`: the single choice's option (Down presses from
# the first), the multiple choice's options ticked (their places), the word
# and the number typed; the matching left unanswered, so «Завершить» asks
# to be pressed again, and the ordering as it comes.
take_copy() {
    local name=$1 single=$2 ticked=$3 word=$4 number=$5 run place before
    before=$(find "$class/new" -name '*.run' | wc -l)
    start_teacher_test "$E2E_WORK/copy.ztest" ZACHET_CLASS_FOLDER="$class"
    enter_pupil "$TITLE" "$name" 12
    run=$(wait_window "$TITLE — $name")
    keys "$run" Tab
    for ((place = 0; place < single; ++place)); do keys "$run" Down; done
    keys "$run" space alt+Right
    for place in 1 2 3; do
        keys "$run" Tab
        [[ $ticked == *$place* ]] && keys "$run" space
    done
    keys "$run" alt+Right Tab
    type_text "$run" "$word"
    keys "$run" alt+Right Tab
    type_text "$run" "$number"
    keys "$run" alt+Right alt+Right alt+Right alt+Right
    wait_until "$WAIT_TIMEOUT" "the run of $name in the class folder" \
        eval '(($(find "$class/new" -name "*.run" | wc -l) == before + 1))'
    close_window "$run"
    expect_exit 0
}

take_copy "Анна" 1 1 "Волга" "3,14"
take_copy "Борис" 0 12 "волга " "3.14"
take_copy "Вера" 1 "" "Дон" "3"

start_results "$class"
window=$(wait_window "$(results_title class 3)")
export_csv "$window" "$E2E_WORK/class.csv"
scored=$(grep -c "оценено по файлу учителя «$TITLE (из редактора)», оценка" "$E2E_WORK/class.csv" || true)
((scored == 3)) || fail "not every run scored by the kept key: $(cat "$E2E_WORK/class.csv")"

# One account took all three, so only with every attempt counted are there
# three pupils.
click "$window" 762 370
press_key "$window" ctrl+t
view=$(wait_window "Вопросы теста — Результаты тестов")
screenshot questions >/dev/null
export_csv "$view" "$E2E_WORK/questions.csv"
# Per question and answer: the words, whether it scores, how many gave it.
python3 - "$E2E_WORK/questions.csv" <<'PY' || fail "the question view's answers differ (above)"
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline=""), delimiter=";"))
head = rows[0]
column = {name: head.index(name) for name in ("Тест", "Вопрос", "Ответ", "Верный", "Выбрали")}
given = {}
for row in rows[1:]:
    assert row[column["Тест"]] == "География, 7 класс", row
    question = given.setdefault(row[column["Вопрос"]], {})
    question[row[column["Ответ"]]] = (row[column["Верный"]], row[column["Выбрали"]])
expected = {
    "Столица России?": {"Берлин": ("0", "1"), "Москва": ("1", "2"), "Рим": ("0", "0")},
    "Какие города во Франции?": {"Лион": ("1", "2"), "Ницца": ("1", "1"), "Мадрид": ("0", "0"),
                                  "без ответа": ("0", "1")},
    "Самая длинная река Европы?": {"Волга": ("1", "2"), "Дон": ("0", "1")},
    "Число пи с двумя знаками?": {"3,14": ("1", "2"), "3": ("0", "1")},
}
for question, answers in expected.items():
    if given.get(question) != answers:
        sys.exit(f"{question}: {given.get(question)}, expected {answers}")
assert "Соедините страну и столицу" in given and "С севера на юг" in given, given.keys()
PY
log "passed"
