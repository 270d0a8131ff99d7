#!/bin/bash
# Question 2 of test 11 has pictures for answers: each picture is drawn in
# its own radio button's row at its own size, with the JPEG's pixels.
source "$(dirname "$0")/lib.sh"

PICTURE_LEFT=120
# Top of each answer's picture, and the file the question names for it.
ROWS=("152 1121.jpg" "200 1122.jpg" "248 1123.jpg")
MEAN_TOLERANCE=4   # decoders may round a little differently
MAX_TOLERANCE=40

prepare_workdir
start_display
start_program

selection=$(open_selection)
run=$(start_test "$selection" excel предтест)
answer_all "$run" 1

wait_until "$WAIT_TIMEOUT" "the answer pictures" rect_drawn "$run" question2 "$PICTURE_LEFT" 248 8 8
shot=$(screenshot question2)
background=$(background_of "$shot" "$run")

for row in "${ROWS[@]}"; do
    read -r top file <<<"$row"
    read -r width height < <(identify -format '%w %h\n' "$E2E_WORK/$file")
    area=$((width * height))

    unlike=$(count_unlike "$shot" "$run" "$PICTURE_LEFT" "$top" "$width" "$height" "$background" 16)
    ((unlike * 4 > area)) || fail "$file at top $top: only $unlike of $area pixels differ from the background"

    read -r mean max < <(compare_with_file "$shot" "$run" "$PICTURE_LEFT" "$top" "$E2E_WORK/$file")
    awk -v m="$mean" -v x="$max" -v mt="$MEAN_TOLERANCE" -v xt="$MAX_TOLERANCE" \
        'BEGIN {exit !(m != "mismatch" && m <= mt && x <= xt)}' ||
        fail "$file at top $top differs from the file: mean $mean, largest $max"

    # Beyond the picture's right edge the row is plain: the picture keeps its
    # size and the narrowed radio button draws nothing there.
    right=$((PICTURE_LEFT + width + 2))
    stray=$(count_unlike "$shot" "$run" "$right" "$top" 120 "$height" "$background" 16)
    ((stray == 0)) || fail "$stray stray pixels right of $file at top $top"
done
log "passed"
