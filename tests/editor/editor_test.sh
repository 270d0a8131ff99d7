#!/usr/bin/env bash
# zachet-editor as a teacher runs it: the exit statuses, the Russian
# messages on standard error with each skipped question's number and line,
# the round trip through its own files, and sources too large or not
# regular files refused unread, nothing written.
set -uo pipefail
editor=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# expect STATUS DESCRIPTION ARGS...: runs the editor, keeps its stderr in $work/err.
expect() {
    local status=$1 what=$2
    shift 2
    "$editor" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    [[ $got == "$status" ]] || fail "$what: status $got, not $status: $(cat "$work/err")"
}

said() { grep -qF -- "$1" "$work/err" || fail "stderr lacks «$1»: $(cat "$work/err")"; }

cat >"$work/bank.gift" <<'GIFT'
::Q1:: 1+1=2 {T}

::Q2:: Эссе {}

::Q3:: Цвет? {=жёлтый ~синий}
GIFT

expect 0 "a GIFT import" --import "$work/bank.gift" --output "$work/bank.ztest"
said "вопрос 2, строка 3: вопрос-эссе"
said "записано вопросов: 2"
expect 0 "an export to Moodle XML" --export "$work/bank.ztest" --to moodle --output "$work/bank.xml"
expect 0 "an import told from the content" --import "$work/bank.xml" --output "$work/again.ztest"
expect 0 "an export to Aiken" --export "$work/again.ztest" --to aiken --output "$work/bank.txt"
said "вопрос 1: название вопроса в Aiken не переносится"
expect 0 "a pupils' copy" --export "$work/bank.ztest" --to pupils --output "$work/pupils.ztest"
expect 1 "a pupils' copy is not converted" --export "$work/pupils.ztest" --to gift --output "$work/x.gift"
[[ -e $work/x.gift ]] && fail "a refused export wrote its output"

printf 'Эссе {}\n' >"$work/none.gift"
expect 1 "nothing to convert" --import "$work/none.gift" --output "$work/none.ztest"
[[ -e $work/none.ztest ]] && fail "an import of nothing wrote a test"

truncate -s 200M "$work/huge.gift"
expect 1 "a 200 MB source" --import "$work/huge.gift" --output "$work/huge.ztest"
said "больше 128 МиБ"
mkfifo "$work/fifo.gift"
expect 1 "a FIFO" --import "$work/fifo.gift" --output "$work/fifo.ztest"
said "не обычный файл"
printf 'не архив' >"$work/bad.ztest"
expect 1 "a test file that is not ZIP" --export "$work/bad.ztest" --to gift --output "$work/bad.gift"
said "Файл теста «$work/bad.ztest»: это не архив ZIP"

expect 2 "no action" --output "$work/x"
expect 2 "an unknown option" --import "$work/bank.gift" --output "$work/x" --fast
said "неизвестный ключ «--fast»"
expect 2 "--to with --import" --import "$work/bank.gift" --to gift --output "$work/x"
expect 2 "an unknown format" --export "$work/bank.ztest" --to word --output "$work/x"
expect 2 "no output" --import "$work/bank.gift"
expect 0 "help" --help
grep -q "Использование:" "$work/out" || fail "the help is not Russian"

exit $((failures > 0))
