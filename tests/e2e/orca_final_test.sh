#!/bin/bash
# A blind pupil's final test with the real screen reader: Orca on the
# AT-SPI bus of a private D-Bus session, speaking through speech-dispatcher,
# whose output module writes each utterance to a file (its sound goes to
# libao's null device). Keyboard only: the selection with the two-subject
# warning, excel's final test answered through Tab, Shift+Tab and the arrows
# (with the hidden third button ticked on the way), the score, the save, and
# then the teacher's table, which Tab leaves for the summary.
#
# Orca with Qt 6.4 drops the last character of a focused line edit as it
# reads it ("учени" for "ученик"); a plain Qt line edit does the same.
source "$(dirname "$0")/lib.sh"

SPOKEN=""
DBUS_PID=""
SPEECHD_PID=""
ORCA_PID=""

# Ends a process and what it started (the bus starts the AT-SPI bus and its
# registry as they are asked for), the children first, by their ids.
kill_tree() {
    local child
    for child in $(ps -o pid= --ppid "$1" || true); do
        kill_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}

stop_screen_reader() {
    local pid
    for pid in "$ORCA_PID" "$SPEECHD_PID" "$DBUS_PID"; do
        [[ -n "$pid" ]] || continue
        kill_tree "$pid"
    done
    # What Orca said stays beside the screenshots for a person to read.
    if [[ -n "$SPOKEN" && -s "$SPOKEN" ]]; then
        cp "$SPOKEN" "$E2E_SHOTS/$CASE_NAME-spoken.txt"
        log "Orca's words: $E2E_SHOTS/$CASE_NAME-spoken.txt"
    fi
    return 0
}
trap 'stop_screen_reader; cleanup' EXIT

# speech-dispatcher's generic module runs a command for each utterance.
configure_speech() {
    local config=$E2E_WORK/config/speech-dispatcher
    mkdir -p "$config/modules" "$E2E_WORK/home"
    cat >"$config/speechd.conf" <<CONF
AddModule "logger" "sd_generic" "logger.conf"
DefaultModule logger
DefaultLanguage "ru"
AudioOutputMethod "libao"
LogDir "$E2E_WORK"
CONF
    cat >"$config/modules/logger.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' '\$DATA' >> $SPOKEN"
GenericLanguage "ru" "ru" "utf-8"
AddVoice "ru" "MALE1" "ru"
CONF
    # Without a sound device the module still opens one: libao's null.
    echo "default_driver=null" >"$E2E_WORK/home/.libao"
}

start_screen_reader() {
    SPOKEN=$E2E_WORK/spoken.txt
    : >"$SPOKEN"
    configure_speech
    export HOME=$E2E_WORK/home XDG_CONFIG_HOME=$E2E_WORK/config XDG_RUNTIME_DIR=$E2E_WORK/runtime
    # Qt's programs speak to the AT-SPI bus whether or not they see Orca.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_WORK/bus" \
        >"$E2E_WORK/dbus.out" 2>&1 &
    DBUS_PID=$!
    wait_until 10 "the session bus" test -s "$E2E_WORK/bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_WORK/bus")
    export DBUS_SESSION_BUS_ADDRESS
    speech-dispatcher --run-single --timeout 0 --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" \
        >"$E2E_WORK/speechd.out" 2>&1 &
    SPEECHD_PID=$!
    mkdir -p "$E2E_WORK/orca"
    # A session of its own: Orca signals its process group as it stops.
    setsid orca --user-prefs "$E2E_WORK/orca" --debug-file "$E2E_WORK/orca-debug.txt" \
        >"$E2E_WORK/orca.out" 2>&1 &
    ORCA_PID=$!
    wait_until 20 "Orca to start speaking" heard_since 0 "Чтение с экрана включено"
}

spoken_lines() { wc -l <"$SPOKEN"; }

# True when Orca has said `phrase` after the first `from` lines of the log.
heard_since() { tail -n +"$(($1 + 1))" "$SPOKEN" | grep -qF -- "$2"; }

# Presses a key and waits for Orca to say each phrase given (none: anything).
# A sentence of an utterance may come on a line of its own.
press_and_hear() {
    local key=$1 from phrase
    shift
    from=$(spoken_lines)
    tool xdotool key "$key"
    if (($# == 0)); then
        wait_until 20 "Orca to say anything after $key" eval '(($(spoken_lines) > from))'
    fi
    for phrase in "$@"; do
        wait_until 20 "Orca to say «$phrase» after $key" heard_since "$from" "$phrase"
    done
}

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
