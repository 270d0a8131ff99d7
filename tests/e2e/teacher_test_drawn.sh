#!/bin/bash
# A teacher's test shuffled (questions and options) with a group of which
# two of four questions are drawn, taken twice by keyboard only through
# "zachet --test FILE". At the k-th question shown (from 0) the pupil ticks
# the (k mod 3)-th answer shown, so each answer tells where the pupil saw
# it: the run record must hold the drawn questions in the order shown, with
# the options in the order shown, and score them as the log's entry does.
source "$(dirname "$0")/lib.sh"

NAME="Оля Смирнова"
AGE=12
TITLE="История, жребий"

# One run to its saved entry (the `n`-th in the log), then the window closed.
take_test() {
    local n=$1 run k down
    start_teacher_test "$E2E_WORK/drawn.ztest"
    enter_pupil "$TITLE" "$NAME" "$AGE"
    run=$(wait_window "$TITLE — $NAME")
    for k in 0 1 2 3 4; do
        keys "$run" Tab
        for ((down = 0; down < k % 3; down++)); do keys "$run" Down; done
        keys "$run" space alt+Right
    done
    wait_until "$WAIT_TIMEOUT" "entry $n" eval \
        '(($(iconv -f CP1251 -t UTF-8 <"$E2E_WORK/rezultat.txt" | grep -c "^результат") == n))'
    screenshot "finished-$n" >/dev/null
    close_window "$run"
    expect_exit 0
}

prepare_workdir
"$MAKETEST" "$E2E_WORK/drawn.ztest" --drawn
start_display
take_test 1
take_test 2

record="$E2E_WORK/rezultat-hod.jsonl"
iconv -f CP1251 -t UTF-8 <"$E2E_WORK/rezultat.txt" | tr -d '\r' >"$E2E_WORK/entries.txt"
python3 - "$record" "$E2E_WORK/entries.txt" <<'PY' || fail "the run records differ (above)"
import json, re, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
percents = [int(p) for p in re.findall(r"^результат (\d+)%$", open(sys.argv[2], encoding="utf-8").read(), re.M)]
assert len(records) == 2 and len(percents) == 2, (records, percents)
orders = []
for record, logged in zip(records, percents):
    assert record["format"] == "zachet-testrun/1", record
    questions = record["questions"]
    ids = [each["id"] for each in questions]
    drawn = [i for i in ids if i.startswith("g")]
    assert len(ids) == 5 and len(set(ids)) == 5, ids
    assert len(drawn) == 2 and set(ids) - set(drawn) == {"s1", "s2", "s3"}, ids
    credits = 0
    for k, each in enumerate(questions):
        shown = each["options"]
        assert sorted(shown) == [f"{each['id']}-{n}" for n in (1, 2, 3)], each
        # The answer ticked is the one the pupil reached in the order shown.
        assert each["answer"] == {"chosen": [shown[k % 3]]}, (k, each)
        right = shown[k % 3].endswith("-1")
        assert each["credit"] == ("100" if right else "0"), each
        credits += 100 if right else 0
    assert record["score"]["percent"] == credits // 5 == logged, (record["score"], credits, logged)
    orders.append([(each["id"], each["options"]) for each in questions])
# Seeds of their own: the same order twice would come about once in millions.
assert orders[0] != orders[1], orders
assert records[0]["seed"] != records[1]["seed"], records
PY
log "passed"
