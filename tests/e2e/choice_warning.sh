#!/bin/bash
# A choice that is not one subject and one level shows the red warning in
# the selection window and opens no test. Hiding and showing the window
# again takes the warning away.
source "$(dirname "$0")/lib.sh"

WARNING_RECT=(56 8 381 20)   # Label5
# Ticked boxes of each rejected choice: subjects | levels.
CHOICES=(
    "excel word | предтест"
    "excel paint word | итоговый"
    "excel | предтест итоговый"
    " | предтест"
)

prepare_workdir
start_display
start_program

red_in_warning() {
    local shot
    shot=$(screenshot "$1")
    count_red "$shot" "$selection" "${WARNING_RECT[@]}"
}
warning_shown() { (($(red_in_warning "warning-$row") > 20)); }
warning_hidden() { (($(red_in_warning "no-warning-$row") == 0)); }

declare -A ticked=()
# Clicks the boxes whose state differs from the wanted set; ticks stay while
# the window is hidden.
set_ticks() {
    local -A wanted=()
    local caption
    for caption in "$@"; do wanted[$caption]=1; done
    for caption in "${!FORM2_BOX[@]}"; do
        if [[ "${wanted[$caption]:-0}" != "${ticked[$caption]:-0}" ]]; then
            tick "$selection" "$caption"
        fi
    done
    ticked=()
    for caption in "$@"; do ticked[$caption]=1; done
}

selection=$(open_selection)
row=0
for choice in "${CHOICES[@]}"; do
    row=$((row + 1))
    wait_until "$WAIT_TIMEOUT" "the warning to be hidden" warning_hidden
    IFS='|' read -r subjects levels <<<"$choice"
    # shellcheck disable=SC2086  # the captions are words
    set_ticks $subjects $levels
    click "$selection" "${FORM2_START[@]}"
    wait_until "$WAIT_TIMEOUT" "the warning for \"$choice\"" warning_shown
    window_shown Form3 && fail "a test opened for \"$choice\""

    close_window "$selection"
    wait_window_gone "Выбор теста"
    selection=$(open_selection)
done
log "passed"
