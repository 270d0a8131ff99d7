#!/bin/bash
# A pupils' copy of a teacher's test, without the key, taken through the
# real program into a class folder: the answers are accepted, the log gets
# no entry, and the run record goes here and into the class folder alone.
source "$(dirname "$0")/lib.sh"

NAME="Оля"
AGE=11
TITLE="География, 7 класс"

prepare_workdir
mkdir -p "$E2E_WORK/class/tmp" "$E2E_WORK/class/new"
"$MAKETEST" "$E2E_WORK/copy.ztest" 0 --pupils
start_display
start_teacher_test "$E2E_WORK/copy.ztest" ZACHET_CLASS_FOLDER="$E2E_WORK/class"
enter_pupil "$TITLE" "$NAME" "$AGE"
run=$(wait_window "$TITLE — $NAME")
keys "$run" Tab Down space alt+Right
keys "$run" Tab space alt+Right Tab
type_text "$run" "Волга"
keys "$run" alt+Right Tab
type_text "$run" "3,14"
keys "$run" alt+Right Tab Down Tab Down alt+Right alt+Right
wait_until "$WAIT_TIMEOUT" "the run record" test -s "$E2E_WORK/rezultat-hod.jsonl"
screenshot accepted >/dev/null

[[ ! -s "$E2E_WORK/rezultat.txt" ]] || fail "a pupils' copy left an entry in rezultat.txt"
delivered=("$E2E_WORK"/class/new/*)
((${#delivered[@]} == 1)) || fail "the class folder holds ${#delivered[@]} files, not the record alone"
[[ ${delivered[0]} == *.t-geografiya-7a.*.run ]] || fail "not a teacher's test's record: ${delivered[0]}"
cmp -s "${delivered[0]}" "$E2E_WORK/rezultat-hod.jsonl" || fail "the delivered record differs from the local one"
python3 - "$E2E_WORK/rezultat-hod.jsonl" <<'PY' || fail "the run record differs (above)"
import json, sys
record = json.loads(open(sys.argv[1], encoding="utf-8").read())
assert record["test"]["withoutKey"] is True, record
assert "score" not in record and "sha256" not in record["entry"], record
assert all("credit" not in q for q in record["questions"]), record
q = {each["id"]: each for each in record["questions"]}
assert q["q-word"]["answer"] == {"typed": "Волга"}, q["q-word"]
assert q["q-single"]["answer"] == {"chosen": [q["q-single"]["options"][1]]}, q["q-single"]
PY
close_window "$run"
expect_exit 0
log "passed"
