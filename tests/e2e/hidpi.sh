#!/bin/bash
# At scale factors 1 and 2 the selection window and its "начать
# тестирование" button keep the layout's sizes and places, multiplied by the
# factor.
source "$(dirname "$0")/lib.sh"

FORM2_CLIENT=(480 348)        # outer 488 x 375 less the frame
START_BUTTON=(152 272 137 25) # "начать тестирование"
TOLERANCE=2                   # pixels, for the button's drawn edges

# Prints the first and last offsets in a one-pixel line of the screen whose
# colour is unlike `background`, or nothing.
unlike_extent() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 background=$6
    rgb_dump "$shot" "$x" "$y" "$w" "$h" | awk -v c="$background" '
        BEGIN {split(c, ref, " ")}
        function far(a, b) {return (a > b ? a - b : b - a) > 16}
        far($1, ref[1]) || far($2, ref[2]) || far($3, ref[3]) {if (first == "") first = NR - 1; last = NR - 1}
        END {if (first != "") print first, last}'
}

expect_near() {
    local what=$1 got=$2 expected=$3
    ((got >= expected - TOLERANCE && got <= expected + TOLERANCE)) ||
        fail "at scale $SCALE $what is $got, expected $expected"
}

check_selection_window() {
    local selection wx wy w h shot background first last
    selection=$(open_selection)
    read -r wx wy w h < <(window_geometry "$selection")
    ((w == FORM2_CLIENT[0] * SCALE && h == FORM2_CLIENT[1] * SCALE)) ||
        fail "at scale $SCALE the selection window is ${w}x$h"

    shot=$(screenshot "selection-x$SCALE")
    background=$(background_of "$shot" "$selection")
    local left=$((START_BUTTON[0] * SCALE)) top=$((START_BUTTON[1] * SCALE))
    local width=$((START_BUTTON[2] * SCALE)) height=$((START_BUTTON[3] * SCALE))
    local margin=$((10 * SCALE))
    # Across the button's middle row, then down a column inside its left end;
    # nothing else lies on either line.
    read -r first last < <(unlike_extent "$shot" $((wx + left - margin)) $((wy + top + height / 2)) \
        $((width + 2 * margin)) 1 "$background") || fail "at scale $SCALE no button across its middle row"
    expect_near "the button's left edge" $((left - margin + first)) "$left"
    expect_near "the button's right edge" $((left - margin + last)) $((left + width - 1))
    read -r first last < <(unlike_extent "$shot" $((wx + left + 3 * SCALE)) $((wy + top - margin)) \
        1 $((height + 2 * margin)) "$background") || fail "at scale $SCALE no button down its left end"
    expect_near "the button's top edge" $((top - margin + first)) "$top"
    expect_near "the button's bottom edge" $((top - margin + last)) $((top + height - 1))

    click "$selection" "${FORM2_EXIT[@]}"
    expect_exit 0
}

prepare_workdir
start_display 2048x1536
for SCALE in 1 2; do
    start_program QT_SCALE_FACTOR=$SCALE
    check_selection_window
done
log "passed"
