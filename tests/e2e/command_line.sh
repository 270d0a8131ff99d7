#!/bin/bash
# Both programs, the quiz and the results program, on their command line
# and their display: an unknown option is refused in Russian with status 2
# and the usage, with a display and without; Qt's own options with their
# values are let through; a display that cannot be opened (none set, one
# without a server, no such platform plug-in) is said in one Russian line
# with status 1, without Qt's English lines or its abort.
source "$(dirname "$0")/lib.sh"
: "${RESULTS:?}"

# Starts `env` with the given arguments (its options, variables, then the
# program and its arguments) in the working directory, with the user's
# folders there too.
in_workdir() {
    cd "$E2E_WORK"
    export XDG_RUNTIME_DIR="$E2E_WORK/runtime" XDG_CONFIG_HOME="$E2E_WORK/config" \
        XDG_DATA_HOME="$E2E_WORK/data"
    exec env -u LC_ALL -u LC_CTYPE -u LANGUAGE "$@"
}

# Runs a program to its end; sets STATUS, its output is in out and err.
run() {
    STATUS=0
    (in_workdir "$@") >"$E2E_WORK/out" 2>"$E2E_WORK/err" || STATUS=$?
}

expect() {
    local what=$1 status=$2
    ((STATUS == status)) || {
        cat "$E2E_WORK/err" >&2
        fail "$what: status $STATUS, expected $status"
    }
    [[ ! -s "$E2E_WORK/out" ]] || fail "$what: printed on standard output: $(cat "$E2E_WORK/out")"
}

# The display's failure: status 1 and exactly the one line.
expect_display_failure() {
    local what=$1 reason=$2
    expect "$what" 1
    local line="Не удалось подключиться к экрану: $reason. Запустите программу в графическом сеансе."
    [[ "$(cat "$E2E_WORK/err")" == "$line" ]] ||
        fail "$what: said \"$(cat "$E2E_WORK/err")\", expected \"$line\""
}

# The refusal: status 2, the mistake named, then the usage.
expect_refusal() {
    local what=$1 command=$2 option=$3
    expect "$what" 2
    [[ "$(head -n1 "$E2E_WORK/err")" == "$command: неизвестный ключ «$option»" ]] ||
        fail "$what: said \"$(head -n1 "$E2E_WORK/err")\""
    grep -q "^Использование: $command " "$E2E_WORK/err" || fail "$what: no usage"
}

# A display number no X server holds: neither its socket nor its lock file
# exists. High, far from those Xvfb picks for the other cases.
free_display() {
    local n=590
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do ((n++)); done
    printf ':%s\n' "$n"
}

prepare_workdir
bad_display=$(free_display)
declare -A COMMAND=([$PROJECT1]=zachet [$RESULTS]=zachet-results)
no_display=(-u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u QT_QPA_PLATFORM)

for program in "$PROJECT1" "$RESULTS"; do
    command=${COMMAND[$program]}
    run "${no_display[@]}" "$program"
    expect_display_failure "$command without a display" "не задана переменная DISPLAY"
    run "${no_display[@]}" DISPLAY="$bad_display" "$program"
    expect_display_failure "$command on $bad_display" "X-сервер $bad_display не отвечает"
    run "${no_display[@]}" "$program" -display "$bad_display"
    expect_display_failure "$command -display $bad_display" "X-сервер $bad_display не отвечает"
    run "${no_display[@]}" QT_QPA_PLATFORM=nosuch "$program"
    expect_display_failure "$command on a missing platform" "нет модуля платформы Qt «nosuch»"
    run "${no_display[@]}" "$program" --bogus
    expect_refusal "$command --bogus without a display" "$command" --bogus
done

start_display
for program in "$PROJECT1" "$RESULTS"; do
    command=${COMMAND[$program]}
    run "$program" --bogus
    expect_refusal "$command --bogus" "$command" --bogus
    run "$program" -style fusion -qwindowtitle Тест -bogus
    expect_refusal "$command after Qt's options" "$command" -bogus
done

# Qt's options with their values start the programs as usual.
start_with() {
    (in_workdir "$@" >"$E2E_WORK/program.log" 2>&1) &
    APP_PID=$!
}
start_with "$PROJECT1" -style fusion -nograb -display "$DISPLAY" -platform xcb
close_window "$(wait_window Form1)"
expect_exit 0
log_entry 15.01.2006 "Иван Петров" 12 95 80 >"$E2E_WORK/rezultat.txt"
start_with "$RESULTS" -style fusion -reverse "$E2E_WORK/rezultat.txt" -session s1
close_window "$(wait_window "$(results_title rezultat.txt 1)")"
expect_exit 0
log "passed"
