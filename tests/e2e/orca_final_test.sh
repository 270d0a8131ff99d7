#!/bin/bash
# A blind pupil's final test with the real screen reader (orca_lib.sh).
# Keyboard only: the selection with the two-subject warning, excel's final
# test answered through Tab, Shift+Tab and the arrows (with the hidden third
# button ticked on the way), the score, the save, and then the teacher's
# table, which Tab leaves for the summary.
#
# Orca with Qt 6.4 drops the last character of a focused line edit as it
# reads it ("учени" for "ученик"); a plain Qt line edit does the same.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/orca_lib.sh"

prepare_workdir
start_display
start_screen_reader
start_program

wait_until "$WAIT_TIMEOUT" "the welcome window read" heard_since 0 "начали"
press_and_hear space "введите имя"
log "the selection window"

# Two subjects and the final level, then the start button.
press_and_hear Tab "введите возраст"
press_and_hear Tab "начать тестирование"
press_and_hear Tab "excel"
press_and_hear space
press_and_hear Tab "paint"
press_and_hear space
for caption in word предтест "промежуточный тест" "итоговый тест"; do
    press_and_hear Tab "$caption"
done
press_and_hear space
for caption in "промежуточный тест" предтест word paint excel "начать тестирование"; do
    press_and_hear shift+Tab "$caption"
done
press_and_hear space "выберите 1 вариант теста и 1 вариант сложности"
log "the two-subject warning was spoken"

press_and_hear Tab excel
press_and_hear Tab paint
press_and_hear space
press_and_hear shift+Tab excel
press_and_hear shift+Tab "начать тестирование"
press_and_hear space "Form3"
log "the test window"

# Each question: to the answers, the arrows to the chosen one, Space,
# then Tab to "следующий вопрос" and Space, which brings the next question.
press_and_hear Tab "начали"
press_and_hear space 'Вопрос 1 из 5: Что можно ввести в'
press_and_hear shift+Tab "следующий вопрос"
press_and_hear shift+Tab "Цифры"
press_and_hear Down "Буквы"
press_and_hear Down "Всё"
press_and_hear space
press_and_hear Tab "следующий вопрос"
press_and_hear space "Вопрос 2 из 5: Каким образом можно переходить от одного рабочего листа"
# The third button is hidden and still ticked: the answers are reachable.
press_and_hear shift+Tab "Ярлычками листов"
press_and_hear space
press_and_hear Tab "следующий вопрос"
press_and_hear space "Вопрос 3 из 5: Можно ли присвоить ячейке имя"
press_and_hear shift+Tab "Да"
press_and_hear Tab "следующий вопрос"
press_and_hear space "Вопрос 4 из 5: Сколько символов можно записать в одну ячейку"
press_and_hear shift+Tab "От 1 до 10"
press_and_hear Down "От 1 до 100"
press_and_hear Down "От 1 и выше"
press_and_hear Tab "следующий вопрос"
press_and_hear space "Вопрос 5 из 5" "Можно ли добавить рисунок в таблицу"
press_and_hear shift+Tab "Нет"
press_and_hear Down "Да"
press_and_hear space
press_and_hear Tab "следующий вопрос"
press_and_hear space "Ваш результат 100%"
log "the score was spoken"

press_and_hear Tab "сохранить результат"
press_and_hear space "Результат сохранён в файл rezultat.txt"
(($(file_size "$E2E_WORK/rezultat.txt") > 0)) || fail "nothing was saved"
log "the save was spoken"

kill "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
start_results "$E2E_WORK/rezultat.txt"
window=$(wait_window "$(results_title rezultat.txt 1)")
wait_until "$WAIT_TIMEOUT" "the table" rect_drawn "$window" table 30 80 300 60
# A click on the saved entry's name makes the window active and focuses
# the table; then Tab leaves the table for the summary.
from=$(spoken_lines)
click "$window" 150 86
wait_until "$WAIT_TIMEOUT" "Orca to read the table" heard_since "$from" "таблица"
press_and_hear Tab "записей 1"
log "Tab left the table for the summary"
log "passed"
