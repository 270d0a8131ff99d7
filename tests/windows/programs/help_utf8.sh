#!/usr/bin/env bash
# `--help` of each Windows program, under wine with a Russian system (8-bit
# code page 1251), reads as Russian UTF-8 and names the working folder the
# Windows way (the editor names none).
#   help_utf8.sh PROGRAM.exe...
source "$(dirname "$0")/wine.sh"

for program in "$@"; do
    name=$(basename "$program")
    help=$(DISPLAY= wine "$program" --help 2>"$WINE_STATE/$name-help.err") ||
        fail "$name --help ended with status $?: $(cat "$WINE_STATE/$name-help.err")"
    iconv -f UTF-8 -t UTF-8 <<<"$help" >/dev/null ||
        fail "$name --help is not UTF-8: $(od -c <<<"$help" | head -n 3)"
    grep -q '^Использование: ' <<<"$help" || fail "$name --help has no usage line: $help"
    [[ $name == zachet-editor.exe ]] || grep -qF '%LOCALAPPDATA%\quiz' <<<"$help" ||
        fail "$name --help names another folder: $help"
    echo "$name: $(head -n 1 <<<"$help")"
done
