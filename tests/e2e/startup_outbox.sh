#!/bin/bash
# Three hundred results wait in the outbox and the class folder's server has
# gone silent: the first step into the class folder never returns. The
# welcome window still shows and answers, and "выход" ends the program.
# With the share back, the next start delivers them all.
source "$(dirname "$0")/lib.sh"

prepare_workdir
start_display
class="$E2E_WORK/class"
mkdir -p "$class/tmp" "$class/new" "$E2E_WORK/outbox/tmp" "$E2E_WORK/outbox/new"
for n in $(seq 1 300); do
    printf '15.01.2006\r\nentry %d\r\n\r\n' "$n" \
        >"$E2E_WORK/outbox/new/1136073600.M$(printf %06d "$n")P1R0123456789abcdef.pc.13.pupil"
done

steps="$E2E_WORK/share-steps"
start_program ZACHET_CLASS_FOLDER="$class" LD_PRELOAD="$SAVE_SHIM" \
    ZACHET_KILL_DIR="$class" ZACHET_HANG_AT=1 ZACHET_KILL_LOG="$steps"
wait_until "$WAIT_TIMEOUT" "the delivery to reach the share" test -s "$steps"
selection=$(open_selection)
click "$selection" "${FORM2_EXIT[@]}"
expect_exit 0 5
[[ $(wc -l <"$steps") == 1 ]] || fail "the delivery went past the silent share: $(cat "$steps")"

start_program ZACHET_CLASS_FOLDER="$class"
welcome=$(wait_window Form1)
delivered() { [[ $(find "$class/new" -type f | wc -l) == 300 && -z $(find "$E2E_WORK/outbox/new" -type f) ]]; }
wait_until 40 "the waiting results to arrive" delivered
close_window "$welcome"
expect_exit 0 5
log "passed"
