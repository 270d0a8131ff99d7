#!/bin/bash
# A teacher's test taken by keyboard only through "zachet --test FILE": one
# question of each type, the entry in rezultat.txt with its score, and the
# run record of the test beside it with the order shown and each answer.
source "$(dirname "$0")/lib.sh"

NAME="Иван Петров"
AGE=13
TITLE="География, 7 класс"

prepare_workdir
"$MAKETEST" "$E2E_WORK/geo.ztest" 600
start_display
start_teacher_test "$E2E_WORK/geo.ztest"
enter_pupil "$TITLE" "$NAME" "$AGE"
run=$(wait_window "$TITLE — $NAME")
screenshot question-1 >/dev/null

# Single choice: the second of three; multiple choice: the first two (50 %
# each); a word in other case with a blank after it; a number with a comma.
keys "$run" Tab Down space alt+Right
keys "$run" Tab space Tab space alt+Right
keys "$run" Tab
type_text "$run" "волга "
keys "$run" alt+Right Tab
type_text "$run" "3,14"
keys "$run" alt+Right
# Matching: the lists offer "—", Берлин, Москва, Париж; Франция → Париж,
# Россия → Москва.
keys "$run" Tab Down Down Down Tab Down Down alt+Right
# Ordering: the item on top moves one down, whatever order it was shown in.
keys "$run" Tab ctrl+Down
screenshot ordering >/dev/null
keys "$run" alt+Right
wait_until "$WAIT_TIMEOUT" "the entry" test -s "$E2E_WORK/rezultat.txt"
screenshot finished >/dev/null

entry=$(iconv -f CP1251 -t UTF-8 <"$E2E_WORK/rezultat.txt" | tr -d '\r')
[[ "$entry" == *"имя - $NAME возраст $AGE"* ]] || fail "the entry names another pupil: $entry"
record="$E2E_WORK/rezultat-hod.jsonl"
wait_until "$WAIT_TIMEOUT" "the run record" test -s "$record"
python3 - "$record" "$entry" <<'PY' || fail "the run record differs (above)"
import json, sys
record = json.loads(open(sys.argv[1], encoding="utf-8").read())
entry = sys.argv[2]
assert record["format"] == "zachet-testrun/1", record
assert record["test"]["id"] == "geografiya-7a" and record["test"]["title"] == "География, 7 класс"
assert len(record["test"]["sha256"]) == 64
q = {each["id"]: each for each in record["questions"]}
assert [each["id"] for each in record["questions"]] == [
    "q-single", "q-multiple", "q-word", "q-number", "q-pairs", "q-order"], record["questions"]
assert q["q-single"]["answer"] == {"chosen": ["a2"]} and q["q-single"]["credit"] == "100"
assert q["q-multiple"]["answer"] == {"chosen": ["b1", "b2"]} and q["q-multiple"]["credit"] == "100"
assert q["q-word"]["answer"] == {"typed": "волга "} and q["q-word"]["credit"] == "100"
assert q["q-number"]["answer"] == {"typed": "3,14"} and q["q-number"]["credit"] == "100"
assert q["q-pairs"]["answer"] == {"matched": {"e1": "Париж", "e2": "Москва"}}, q["q-pairs"]
shown = q["q-order"]["options"]
assert sorted(shown) == ["f1", "f2", "f3"] and shown != ["f1", "f2", "f3"], shown
moved = [shown[1], shown[0], shown[2]]
assert q["q-order"]["answer"] == {"chosen": moved}, q["q-order"]
right = sum(a == b for a, b in zip(moved, ["f1", "f2", "f3"]))
credits = {0: "0", 1: "33.3333333", 2: "66.6666667", 3: "100"}
assert q["q-order"]["credit"] == credits[right], (q["q-order"], right)
percent = int((500 + [0, 100 / 3, 200 / 3, 100][right]) / 6 + 1e-9)
assert record["score"]["percent"] == percent, (record["score"], percent)
assert f"результат {percent}%" in entry, entry
assert "continued" not in record
PY
[[ ! -e "$E2E_WORK/testruns" ]] || [[ -z "$(ls -A "$E2E_WORK/testruns")" ]] ||
    fail "the journal of a saved run is still there"
close_window "$run"
expect_exit 0
log "passed"
