#!/usr/bin/env bash
# The results program started under wine without an argument opens the
# result log in the quiz's working folder in the user's local application
# data folder and shows its one entry. The screenshot is kept as
# SHOTS/results.png.
#   results_default.sh ZACHET-RESULTS.exe SHOTS
source "$(dirname "$0")/wine.sh"
program=$1 shots=$2

start_display
working=$(local_app_data)/quiz
mkdir -p "$working"
# One entry as the quiz writes it: Windows-1251, CR LF.
printf '15.01.2006\r\nимя - Иван возраст 12\r\nвремя прохождения теста 95\r\nрезультат 80%%\r\n\r\n' |
    iconv -f UTF-8 -t CP1251 >"$working/rezultat.txt"
(cd "$WINE_STATE" && exec wine "$program" >"$WINE_STATE/results.log" 2>&1) &
wait_and_screenshot "rezultat.txt, записей: 1 — Результаты тестов" "$shots" results
echo "the working folder's log shown; screenshot $shots/results.png"
