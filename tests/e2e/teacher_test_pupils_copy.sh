#!/bin/bash
# A pupils' copy of a teacher's test, without the key, taken through the
# real program into a class folder: the answers are accepted, the log gets
# no entry, and the run record goes here and into the class folder alone;
# the results program scores it once the teacher's own file is in the
# class's tests folder.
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

# Without the key the run is no figure; with the teacher's file in tests/
# it is scored, by the same answers the record holds.
results() {
    (cd "$E2E_WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u ZACHET_CLASS_FOLDER \
        XDG_DATA_HOME="$E2E_WORK/data" XDG_CONFIG_HOME="$E2E_WORK/config" "$RESULTS" "$@")
}
summary=$(results "$E2E_WORK/class" --summary 2>/dev/null) || fail "--summary failed"
[[ $summary == "Записей: 0" ]] || fail "scored without its key: $summary"
mkdir -p "$E2E_WORK/class/tests"
"$MAKETEST" "$E2E_WORK/class/tests/geografiya.ztest" 0
summary=$(results "$E2E_WORK/class" --summary 2>/dev/null) || fail "--summary failed"
[[ $summary == "$TITLE: записей 1 · средний "* ]] || fail "not scored with the teacher's file: $summary"
results "$E2E_WORK/class" --csv "$E2E_WORK/class.csv" 2>/dev/null || fail "--csv failed"
grep -q "оценено по файлу учителя «geografiya.ztest», оценка" "$E2E_WORK/class.csv" ||
    fail "the CSV does not say what scored the run: $(cat "$E2E_WORK/class.csv")"
log "passed"
