#!/usr/bin/env bash
# Draws every picture into a fresh folder: the generator must write exactly
# the listed pictures, each the same bytes as the shipped file, so the
# shipped files can always be made again from their drawings.
set -euo pipefail
picturegen=$1
pictures=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

QT_QPA_PLATFORM=offscreen "$picturegen" "$out" >/dev/null
diff <(ls "$out" | LC_ALL=C sort) <(LC_ALL=C sort "$pictures/pictures.txt")
status=0
while IFS= read -r name; do
  cmp "$pictures/$name" "$out/$name" || status=1
done < "$pictures/pictures.txt"
exit "$status"
