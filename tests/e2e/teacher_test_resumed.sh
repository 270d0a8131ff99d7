#!/bin/bash
# A teacher's test killed mid-run and started again by the same pupil: the
# program offers to continue it, the run goes on with the answers given and
# the time used, and its record says it was continued.
source "$(dirname "$0")/lib.sh"

NAME="Мария"
AGE=12
TITLE="География, 7 класс"

prepare_workdir
"$MAKETEST" "$E2E_WORK/geo.ztest" 600
start_display
start_teacher_test "$E2E_WORK/geo.ztest"
enter_pupil "$TITLE" "$NAME" "$AGE"
run=$(wait_window "$TITLE — $NAME")
keys "$run" Tab Down space alt+Right
keys "$run" Tab space Tab space alt+Right
journal_answers() { cat "$E2E_WORK"/testruns/*.jsonl 2>/dev/null | grep -c '"n":' || true; }
wait_until "$WAIT_TIMEOUT" "two answers in the journal" eval '(($(journal_answers) >= 3))'
used_before=$(grep -o '"used":[0-9]*' "$E2E_WORK"/testruns/*.jsonl | tail -n1 | cut -d: -f2)
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""

start_teacher_test "$E2E_WORK/geo.ztest"
enter_pupil "$TITLE" "$NAME" "$AGE"
question=$(wait_window "Зачёт")
screenshot continue >/dev/null
keys "$question" Return
wait_window_gone "Зачёт"
run=$(wait_window "$TITLE — $NAME")
screenshot continued >/dev/null
# The first two were answered before the kill: straight on to the third.
keys "$run" alt+Right alt+Right Tab
type_text "$run" "Волга"
keys "$run" alt+Right Tab
type_text "$run" "3.14"
keys "$run" alt+Right Tab Down Down Down Tab Down Down alt+Right
keys "$run" alt+Right
# The ordering left as shown; every question has an answer, so it ends.
wait_until "$WAIT_TIMEOUT" "the run record" test -s "$E2E_WORK/rezultat-hod.jsonl"

python3 - "$E2E_WORK/rezultat-hod.jsonl" "$used_before" <<'PY' || fail "the run record differs (above)"
import json, sys
record = json.loads(open(sys.argv[1], encoding="utf-8").read())
used_before = int(sys.argv[2])
q = {each["id"]: each for each in record["questions"]}
assert q["q-single"]["answer"] == {"chosen": ["a2"]}, q["q-single"]
assert q["q-multiple"]["answer"] == {"chosen": ["b1", "b2"]}, q["q-multiple"]
assert q["q-word"]["credit"] == "100" and q["q-number"]["credit"] == "100", record
assert record["continued"]["times"] == 1, record
assert record["continued"]["awaySeconds"] >= 0, record
assert record["seconds"] >= used_before, (record["seconds"], used_before)
PY
entry=$(iconv -f CP1251 -t UTF-8 <"$E2E_WORK/rezultat.txt" | tr -d '\r')
[[ "$entry" == *"имя - $NAME возраст $AGE"* ]] || fail "the entry names another pupil: $entry"
[[ $(grep -c "имя" <<<"$entry") == 1 ]] || fail "more than one entry: $entry"
close_window "$run"
expect_exit 0
log "passed"
