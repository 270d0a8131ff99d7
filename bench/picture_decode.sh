#!/usr/bin/env bash
# The picture figures of bench/run.sh, also run on their own:
#   bash bench/picture_decode.sh PICTURE_DECODE_PROGRAM WORK_DIR RUNS
# Each decode runs in a process of its own, so its peak memory is its own.
set -euo pipefail
program=$1 work=$2 runs=$3
"$program" make "$work"
for picture in largest_sequential largest_sequential_arithmetic largest_progressive \
    largest_progressive_arithmetic most_walks; do
    "$program" worst "$work/$picture.jpg" 1 "$runs"
done
"$program" worst "$work/phone.jpg" 8
# The part of the phone photograph a 640 × 480 window shows at its own size.
cp "$work/phone.jpg" "$work/phone_window.jpg"
"$program" worst "$work/phone_window.jpg" 8:640x480
QT_QPA_PLATFORM=offscreen "$program" three "$work/largest_progressive.jpg" 2>"$work/three.log" \
    || { cat "$work/three.log"; exit 1; }
"$program" ratio "$work/phone.jpg" "$runs" 1
"$program" ratio "$work/phone.jpg" "$runs" 2
