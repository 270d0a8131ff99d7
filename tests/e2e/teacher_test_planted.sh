#!/bin/bash
# A teacher's test's journal replaced after a kill, by a FIFO and then by a
# link: the next start neither hangs nor follows it; it says the run cannot
# be continued, keeps the planted file aside and begins the test anew.
source "$(dirname "$0")/lib.sh"

NAME="Пётр"
AGE=14
TITLE="География, 7 класс"

prepare_workdir
"$MAKETEST" "$E2E_WORK/geo.ztest" 600
start_display

# Starts the test, gives one answer and kills the program; prints the
# journal's path.
answer_and_kill() {
    start_teacher_test "$E2E_WORK/geo.ztest"
    enter_pupil "$TITLE" "$NAME" "$AGE"
    local run
    run=$(wait_window "$TITLE — $NAME")
    keys "$run" Tab space
    wait_until "$WAIT_TIMEOUT" "the answer in the journal" \
        eval 'grep -qs "\"n\":" "$E2E_WORK"/testruns/*.jsonl'
    kill -KILL "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
}

# Starts again over the planted journal: a warning, then a new run.
start_over_planted() {
    start_teacher_test "$E2E_WORK/geo.ztest"
    enter_pupil "$TITLE" "$NAME" "$AGE"
    local warning run
    warning=$(wait_window "Зачёт")
    screenshot "planted-$1" >/dev/null
    keys "$warning" Return
    run=$(wait_window "$TITLE — $NAME")
    [[ -e "$journal.damaged" || -L "$journal.damaged" ]] || fail "$1: the planted journal was not kept aside"
    wait_until "$WAIT_TIMEOUT" "a new journal" test -f "$journal"
    [[ ! -L "$journal" ]] || fail "$1: the link was written through"
    grep -q '"start"' "$journal" || fail "$1: the new journal has no start"
    grep -q '"n":' "$journal" && fail "$1: the new run took answers it did not get"
    close_window "$run"
    expect_exit 0
}

answer_and_kill
journal=$(ls "$E2E_WORK"/testruns/*.jsonl)
rm "$journal"
mkfifo "$journal"
start_over_planted fifo
[[ -p "$journal.damaged" ]] || fail "the FIFO kept aside is not the FIFO"

# The run closed unfinished kept its journal, to be offered again: gone.
rm -f "$E2E_WORK"/testruns/*
answer_and_kill
rm "$journal"
echo secret >"$E2E_WORK/secret.txt"
ln -s "$E2E_WORK/secret.txt" "$journal"
start_over_planted link
[[ $(cat "$E2E_WORK/secret.txt") == secret ]] || fail "the link's target was written"
log "passed"
