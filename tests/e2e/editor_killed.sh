#!/bin/bash
# The test editor killed (kill -9) after an edit: the next start offers the
# edit back, keeps it, and the test saved with Ctrl+S holds it; the first
# question is chosen by its id from the command line.
source "$(dirname "$0")/lib.sh"

TITLE="География, 7 класс"
ADDED=" Назовите город."

# The text of the test's first question, as the command line exports it.
first_question() {
    tool "$EDITOR_PROGRAM" --export "$1" --to gift --output "$E2E_WORK/out.gift" 2>/dev/null
    grep -m1 'Столица России' "$E2E_WORK/out.gift"
}

prepare_workdir
"$MAKETEST" "$E2E_WORK/geo.ztest" 0
drafts="$E2E_WORK/data/zachet/zachet-editor/autosave"
start_display
start_editor -- "$E2E_WORK/geo.ztest" --question q-single
editor=$(wait_window "geo.ztest — Зачёт: редактор тестов")
keys "$editor" F2 ctrl+End
type_text "$editor" "$ADDED"
wait_window "geo.ztest * — Зачёт: редактор тестов" >/dev/null
draft_holds_edit() {
    python3 - "$drafts" "$ADDED" <<'PY'
import glob, json, sys, zipfile
for path in glob.glob(sys.argv[1] + "/*.ztest"):
    test = json.loads(zipfile.ZipFile(path).read("test.json"))
    if any(sys.argv[2] in json.dumps(q["text"], ensure_ascii=False) for q in test["questions"]):
        sys.exit(0)
sys.exit(1)
PY
}
wait_until "$WAIT_TIMEOUT" "the autosave of the edit" draft_holds_edit
[[ $(stat -c %a "$drafts") == 700 ]] || fail "the autosave folder is readable by others"
kill -9 "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=""
first_question "$E2E_WORK/geo.ztest" | grep -qF "$ADDED" && fail "the file changed without a save"

start_editor -- "$E2E_WORK/geo.ztest"
offer=$(wait_window "Зачёт: редактор тестов")
screenshot offered >/dev/null
keys "$offer" Return
editor=$(wait_window "geo.ztest * — Зачёт: редактор тестов")
keys "$editor" ctrl+s
wait_window "geo.ztest — Зачёт: редактор тестов" >/dev/null
first_question "$E2E_WORK/geo.ztest" | grep -qF "$ADDED" || fail "the saved test lacks the edit given back"
wait_until "$WAIT_TIMEOUT" "the autosave to go" eval '! ls "$drafts"/*.ztest >/dev/null 2>&1'
close_window "$editor"
expect_exit 0
log "passed"
