#!/bin/bash
# A test written in the editor from nothing, by keyboard and mouse: the
# question's text, its two options, the right one first; saved with Ctrl+S
# into a new file that reads back equal and opens again unchanged; published
# for the class as the pupils' copy into the class folder's tests/ (as the
# README sets it up), its key kept in the editor's data folder; and a
# pupil's run of the published copy.
source "$(dirname "$0")/lib.sh"

QUESTION="Столица Франции?"
RIGHT="Париж"
WRONG="Лондон"

prepare_workdir
mkdir -p "$E2E_WORK/class/tmp" "$E2E_WORK/class/new" "$E2E_WORK/class/tests"
start_display
start_editor ZACHET_CLASS_FOLDER="$E2E_WORK/class"
editor=$(wait_window "$(editor_title "новый тест")")
keys "$editor" F2
type_text "$editor" "$QUESTION"
keys "$editor" Tab
type_text "$editor" "$RIGHT"
keys "$editor" Return Down
type_text "$editor" "$WRONG"
keys "$editor" Return
wait_window "$(editor_title "новый тест *")" >/dev/null
keys "$editor" ctrl+s
dialog=$(wait_window "$(editor_title "Сохранить тест")")
keys "$dialog" ctrl+a
type_text "$dialog" "$E2E_WORK/capital.ztest"
keys "$dialog" Return
wait_window "$(editor_title "capital.ztest")" >/dev/null
screenshot saved >/dev/null

python3 - "$E2E_WORK/capital.ztest" "$QUESTION" "$RIGHT" "$WRONG" <<'PY' || fail "the saved test differs (above)"
import json, sys, zipfile
test = json.loads(zipfile.ZipFile(sys.argv[1]).read("test.json"))
assert len(test["questions"]) == 1, test
q = test["questions"][0]
assert q["text"] == sys.argv[2], q
assert [a["text"] for a in q["answers"]] == sys.argv[3:5], q
assert [a.get("credit", 0) for a in q["answers"]] == [100, 0], q
PY

# Published: the pupils' copy is the default choice.
# The menu comes up as a window of the program's own name: "п" waits for it
# (sent at once, it reached the editor before the menu), and the question
# box is the window of that name that comes after it. Under load Alt+Ф may
# reach the editor before its new keyboard map does, and is pressed again.
"$XWIN" bind "фп"
file_menu() {
    local tries deadline
    for tries in 1 2 3; do
        keys "$editor" alt+Cyrillic_ef
        deadline=$((SECONDS + 4))
        while ((SECONDS < deadline)); do
            find_window "Зачёт: редактор тестов" && return 0
            sleep 0.1
        done
    done
    fail "the File menu did not open"
}
menu=$(file_menu)
tool xdotool key Cyrillic_pe
screenshot publish >/dev/null
besides() { "$XWIN" find "Зачёт: редактор тестов" 2>/dev/null | grep -vx "$1" | head -n1 | grep .; }
wait_until "$WAIT_TIMEOUT" "the question box" besides "$menu" >/dev/null
box=$(besides "$menu")
screenshot box >/dev/null
keys "$box" Return
published="$E2E_WORK/class/tests/capital.ztest"
wait_until "$WAIT_TIMEOUT" "the published test" test -s "$published"
# The question box may still be on the screen a moment with the same title.
wait_until "$WAIT_TIMEOUT" "the box saying where the test went" besides "$box" >/dev/null
told=$(besides "$box")
keys "$told" Return
python3 - "$published" <<'PY' || fail "the published test is not the pupils' copy (above)"
import json, sys, zipfile
test = json.loads(zipfile.ZipFile(sys.argv[1]).read("test.json"))
assert test.get("pupilsCopy") is True, test
assert all("credit" not in a for q in test["questions"] for a in q["answers"]), test
PY
# The key stays with the editor, named by the copy's hash, the teacher's alone.
kept="$E2E_WORK/data/zachet/zachet-editor/published/$(sha256sum "$published" | cut -d' ' -f1).ztest"
[[ -f $kept && $(stat -c %a "$kept") == 600 ]] || fail "no key kept for the copy: $(ls -lR "$E2E_WORK/data")"
close_window "$editor"
expect_exit 0

# Opened again: nothing to save, the same question chosen.
start_editor -- "$E2E_WORK/capital.ztest"
editor=$(wait_window "$(editor_title "capital.ztest")")
close_window "$editor"
expect_exit 0

# A pupil takes the published copy.
start_teacher_test "$published"
enter_pupil "Новый тест" "Оля" 11
run=$(wait_window "Новый тест — Оля")
keys "$run" Tab space alt+Right
wait_until "$WAIT_TIMEOUT" "the run record" test -s "$E2E_WORK/rezultat-hod.jsonl"
python3 - "$E2E_WORK/rezultat-hod.jsonl" <<'PY' || fail "the pupil's run differs (above)"
import json, sys
record = json.loads(open(sys.argv[1], encoding="utf-8").read())
assert record["test"]["withoutKey"] is True, record
assert record["questions"][0]["answer"]["chosen"], record
PY
close_window "$run"
expect_exit 0
log "passed"
