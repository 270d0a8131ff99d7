#!/bin/bash
# "zachet --tests": the tests of the working folder's tests/ by title, one
# taken by keyboard, the list back after its window closes, and the program
# ended by closing the list.
source "$(dirname "$0")/lib.sh"

prepare_workdir
mkdir -p "$E2E_WORK/tests"
"$MAKETEST" "$E2E_WORK/tests/geo.ztest" 0
printf 'not a test' >"$E2E_WORK/tests/broken.ztest"
start_display
start_with_options --tests
list=$(wait_window "Зачёт: тесты учителя")
screenshot list >/dev/null
keys "$list" Return
enter_pupil "География, 7 класс" "Аня" 10
run=$(wait_window "География, 7 класс — Аня")
window_shown "Зачёт: тесты учителя" && fail "the list stays while a test runs"
keys "$run" Tab space alt+Right alt+Right alt+Right alt+Right alt+Right alt+Right
# The questions left without an answer are named; the next press ends it.
keys "$run" alt+Right
wait_until "$WAIT_TIMEOUT" "the entry" test -s "$E2E_WORK/rezultat.txt"
close_window "$run"
list=$(wait_window "Зачёт: тесты учителя")
program_running || fail "closing the run window ended the program"
close_window "$list"
expect_exit 0
log "passed"
