#!/bin/bash
# A blind pupil takes a teacher's test with the real screen reader
# (orca_lib.sh), keyboard only, through "zachet --test FILE": the start
# window, then one question of each type answered with Tab, the arrows,
# Space, typing and Ctrl+↓, Alt+→ to go on; each question, its kind of
# answer, each answer, the time left (read at the timer, and the warning at
# one minute), the result and its save are heard. The score heard is the
# one in the run record.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/orca_lib.sh"

NAME="Иван Петров"
TITLE="География, 7 класс"

prepare_workdir
# 100 seconds: the one-minute warning comes while the test is taken.
"$MAKETEST" "$E2E_WORK/geo.ztest" 100
start_display
start_screen_reader
start_teacher_test "$E2E_WORK/geo.ztest"

start=$(wait_window "$TITLE")
wait_until "$WAIT_TIMEOUT" "the start window read" heard_since 0 "Имя"
type_text "$start" "$NAME"
press_and_hear Tab "Возраст"
type_text "$start" 13
press_and_hear Return "Вопрос 1 из 6: Столица России? Выберите один ответ." "уведомление Вопрос 1 из 6"
# Each new question is also announced, and the announcement may come late:
# a key pressed before it may have its own words cut off by it, so each
# question's keys wait for it.
run=$(wait_window "$TITLE — $NAME")
tool xdotool windowfocus --sync "$run"
log "the first question was spoken"

# Before the question's text: the time left, read at the timer.
press_and_hear shift+Tab "Осталось 1:"
press_and_hear Tab "Вопрос 1 из 6"
press_and_hear Tab "Берлин"
press_and_hear Down "Москва"
press_and_hear space "выбрано"
press_and_hear alt+Right "Вопрос 2 из 6: Какие города во Франции? Выберите один или несколько ответов." "уведомление Вопрос 2 из 6"
press_and_hear Tab "Лион"
press_and_hear space "отмечено"
press_and_hear Tab "Ницца"
press_and_hear space "отмечено"
press_and_hear alt+Right "Вопрос 3 из 6: Самая длинная река Европы? Введите ответ." "уведомление Вопрос 3 из 6"
# The typed answer is named by its question.
press_and_hear Tab "Введите ответ." "текст"
type_text "$run" "волга"
press_and_hear alt+Right "Вопрос 4 из 6: Число пи с двумя знаками? Введите число." "уведомление Вопрос 4 из 6"
press_and_hear Tab "Введите число." "текст"
type_text "$run" "3,14"
press_and_hear alt+Right "Вопрос 5 из 6: Соедините страну и столицу." "уведомление Вопрос 5 из 6" "Выберите пару к каждому пункту."
# The lists offer "—", Берлин, Москва, Париж; each choice is said.
press_and_hear Tab "Франция" "не выбрано"
press_and_hear Down "Франция: Берлин"
press_and_hear Down "Франция: Москва"
press_and_hear Down "Франция: Париж"
press_and_hear Tab "Россия"
press_and_hear Down "Россия: Берлин"
press_and_hear Down "Россия: Москва"
press_and_hear alt+Right "Вопрос 6 из 6: С севера на юг." "уведомление Вопрос 6 из 6" "Расставьте по порядку"
press_and_hear Tab "Список с 3 элементами" "Сейчас: "
press_and_hear ctrl+Down "место 2 из 3"
log "every answer was spoken"

wait_until 70 "the warning at one minute" heard_since 0 "Осталась одна минута."
press_and_hear alt+Right "Тест окончен." "Ваш результат" "Результат сохранён в файл rezultat.txt."
heard=$(grep -o 'Ваш результат [0-9]*%, оценка [0-9]' "$SPOKEN" | tail -n1)
record="$E2E_WORK/rezultat-hod.jsonl"
wait_until "$WAIT_TIMEOUT" "the run record" test -s "$record"
python3 - "$record" "$heard" <<'PY' || fail "the result heard is not the one saved (above)"
import json, sys
record = json.loads(open(sys.argv[1], encoding="utf-8").read())
score = record["score"]
heard = f"Ваш результат {score['percent']}%, оценка {score['grade']}"
assert sys.argv[2] == heard, (sys.argv[2], heard)
assert record["timeRanOut"] is False, record
PY
log "the result and its save were spoken"
log "passed"
