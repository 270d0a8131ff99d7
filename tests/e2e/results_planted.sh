#!/bin/bash
# What a pupil can plant in a class folder under delivery names: a FIFO, a
# link to it, a link to a device, a folder, and a file swapped between a
# FIFO and a regular file all the time. The genuine entry shows, a later
# delivery shows within seconds, and closing the window ends the program.
# Then a log that is a link to /dev/zero: refused, memory stays small, and
# closing ends the program.
source "$(dirname "$0")/lib.sh"
: "${DELIVER:?}"

prepare_workdir
folder="$E2E_WORK/class"
mkdir -p "$folder/tmp" "$folder/new"
me=$(id -un)
named() { printf '%s/new/%s.M000000P9R0123456789abcdef.%s.13.%s' "$folder" "$1" "$2" "$me"; }
tool "$DELIVER" "$folder" 1700000100 "pc-01" 13 "$me" 14.11.2023 "Иван" 12 95 80
mkfifo "$(named 1700000200 fifo)"
ln -s "$(named 1700000200 fifo)" "$(named 1700000300 fifo-link)"
ln -s /dev/zero "$(named 1700000400 device-link)"
mkdir "$(named 1700000500 folder)"
swapped=$(named 1700000600 swapper)
swap() {
    set +e
    while :; do
        printf 'не запись\r\n' >"$folder/tmp/regular" && mv -f "$folder/tmp/regular" "$swapped"
        mkfifo "$folder/tmp/fifo" && mv -f "$folder/tmp/fifo" "$swapped"
    done
}
swap &
SWAPPER_PID=$!
trap 'kill "$SWAPPER_PID" 2>/dev/null || true; cleanup' EXIT

start_display
start_results "$folder"
window=$(wait_window "$(results_title class 1)")
tool "$DELIVER" "$folder" 1700000700 "pc-02" 23 "$me" 14.11.2023 "Мария" 13 300 100
window=$(wait_window "$(results_title class 2)")
screenshot planted >/dev/null
close_window "$window"
expect_exit 0
kill "$SWAPPER_PID"
wait "$SWAPPER_PID" 2>/dev/null || true

mkdir -p "$E2E_WORK/zero"
ln -s /dev/zero "$E2E_WORK/zero/rezultat.txt"
start_results "$E2E_WORK/zero/rezultat.txt"
window=$(wait_window "$(results_title rezultat.txt 0)")
# Named on the command line, so the refusal comes in a message box too.
report=$(wait_window "Не удалось открыть — Результаты тестов")
screenshot zero >/dev/null
press_key "$report" Return
wait_window_gone "Не удалось открыть — Результаты тестов"
rss_kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$APP_PID/status")
((rss_kib < 200 * 1024)) || fail "the program holds $rss_kib KiB after opening a link to /dev/zero"
close_window "$window"
expect_exit 0
log "passed"
