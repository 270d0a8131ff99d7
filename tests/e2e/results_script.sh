#!/bin/bash
# The results program without a window, as a script calls it: the summary of
# a class folder with three tests, one line per test (figures worked out by
# hand below), each pupil's last attempt counted; one test's rows written to
# a CSV file only its owner can read; the exit status of each mistake. No
# display is opened (none is given).
source "$(dirname "$0")/lib.sh"
: "${DELIVER:?}"

prepare_workdir
folder="$E2E_WORK/class"
mkdir -p "$folder/tmp" "$folder/new"
me=$(id -un)
# Attempts are told apart by account, and every file here is this
# account's: each test's last attempt is counted.
tool "$DELIVER" "$folder" 1700000050 pc-01 13 "$me" 14.11.2023 "Иван" 12 95 30
tool "$DELIVER" "$folder" 1700000100 pc-01 13 "$me" 14.11.2023 "Иван" 12 95 40
tool "$DELIVER" "$folder" 1700000200 pc-02 23 "$me" 14.11.2023 "Ольга" 12 61 86
tool "$DELIVER" "$folder" 1700000300 pc-03 33 "$me" 14.11.2023 "Петя" 11 40 70
tool "$DELIVER" "$folder" 1700000400 pc-03 33 "$me" 14.11.2023 "Петя" 11 30 50
# A log names no test: 40, 65, 100 make a mean of 205/3, a median of 65 and
# the grades 2, 3 and 5.
{
    log_entry 15.01.2006 "Иван" 12 95 40
    log_entry 15.01.2006 "Мария" 13 300 100
    log_entry 16.01.2006 "Петя" 11 40 65
} >"$E2E_WORK/rezultat.txt"

results() { (cd "$E2E_WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL "$RESULTS" "$@"); }

summary=$(results "$folder" --summary) || fail "--summary failed"
expected="excel, итоговый тест: записей 1 · средний 40 % · медиана 40 % · наименьший 40 % · наибольший 40 % · оценки 5: 0, 4: 0, 3: 0, 2: 1
paint, итоговый тест: записей 1 · средний 86 % · медиана 86 % · наименьший 86 % · наибольший 86 % · оценки 5: 1, 4: 0, 3: 0, 2: 0
word, итоговый тест: записей 1 · средний 50 % · медиана 50 % · наименьший 50 % · наибольший 50 % · оценки 5: 0, 4: 0, 3: 0, 2: 1"
[[ "$summary" == "$expected" ]] || fail "class folder's summary: $summary"
summary=$(results "$E2E_WORK/rezultat.txt" --summary) || fail "--summary of a log failed"
expected="тест не указан: записей 3 · средний 68,3 % · медиана 65 % · наименьший 40 % · наибольший 100 % · оценки 5: 1, 4: 0, 3: 1, 2: 1"
[[ "$summary" == "$expected" ]] || fail "log's summary: $summary"

# Every attempt is a row of the CSV, as of the window's table.
(umask 022 && results "$folder" --csv "$E2E_WORK/excel.csv" --test "excel, итоговый тест") ||
    fail "--csv failed"
[[ $(stat -c %a "$E2E_WORK/excel.csv") == 600 ]] || fail "the CSV is readable by others"
expect_class_csv "$E2E_WORK/excel.csv" $'Дата;Имя;Возраст;Время, с;Время, мин;Результат, %;Сдано;Тест;Компьютер;Пользователь;Отметки\r\n'"14.11.2023;Иван;12;95;1,58;30;<сдано>;excel, итоговый тест (13);pc-01;$me;попытка 1 из 2"$'\r\n'"14.11.2023;Иван;12;95;1,58;40;<сдано>;excel, итоговый тест (13);pc-01;$me;попытка 2 из 2"$'\r\n'

# Status 2 for wrong usage (an unknown test included), 1 for a source
# that cannot be read.
while IFS='|' read -r status arguments; do
    eval "set -- $arguments"
    actual=0
    results "$@" >/dev/null 2>"$E2E_WORK/stderr" || actual=$?
    ((actual == status)) || fail "status $actual, expected $status, for: $arguments"
    [[ -s "$E2E_WORK/stderr" ]] || fail "no reason told for: $arguments"
done <<CASES
2|"$folder" --summary --csv "$E2E_WORK/x.csv"
2|"$folder" --summary --test "word, итоговый тест"
2|"$folder" --csv
2|"$folder" --csv "$E2E_WORK/x.csv" --test "excel, предтест"
1|"$E2E_WORK/nothing-here" --summary
1|"$E2E_WORK/nothing-here" --csv "$E2E_WORK/x.csv"
CASES
[[ ! -e "$E2E_WORK/x.csv" ]] || fail "a CSV was written after a mistake"
log "passed"
