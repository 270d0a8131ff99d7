#!/usr/bin/env bash
# The quiz started under wine for the first time: it makes its working folder
# in the user's local application data folder, with the pictures and an
# empty result log, and shows its welcome window. The screenshot is kept as
# SHOTS/welcome.png.
#   welcome.sh PROJECT1.exe SHOTS
source "$(dirname "$0")/wine.sh"
program=$1 shots=$2

start_display
working=$(local_app_data)/quiz
rm -rf "$working"
(cd "$WINE_STATE" && exec wine "$program" >"$WINE_STATE/welcome.log" 2>&1) &
wait_and_screenshot Form1 "$shots" welcome

[[ -f $working/rezultat.txt && ! -s $working/rezultat.txt ]] ||
    fail "no empty rezultat.txt in $working: $(ls -la "$working" 2>&1)"
pictures=$(dirname "$program")/pictures
for picture in "$pictures"/*.jpg; do
    cmp -s "$picture" "$working/$(basename "$picture")" ||
        fail "$(basename "$picture") is not in the working folder"
done
echo "welcome window shown; screenshot $shots/welcome.png"
