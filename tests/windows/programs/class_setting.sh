#!/usr/bin/env bash
# Where the Windows programs find the class folder: classroom.conf beside
# the program, else the machine's in %ProgramData%\Zachet, with the variable
# ZACHET_CLASS_FOLDER over both; a folder named in Russian arrives whole.
# Each case asks the results program for its summary without a window: the
# source it read is told by the one entry each holds.
#   class_setting.sh ZACHET-RESULTS.exe
source "$(dirname "$0")/wine.sh"

# A program folder of the test's own, so its settings file touches no other
# test's program.
programs=$WINE_STATE/class-setting
rm -rf "$programs"
mkdir -p "$programs"
cp "$1" "$programs/"
program=$programs/$(basename "$1")
machine_settings=$WINEPREFIX/drive_c/ProgramData/Zachet/classroom.conf
trap 'rm -f "$machine_settings"; end_wine' EXIT

# entry PERCENT: one entry as the quiz writes it, Windows-1251 and CR LF.
entry() {
    printf '15.01.2006\r\nимя - Иван возраст 12\r\nвремя прохождения теста 95\r\nрезультат %s%%\r\n\r\n' "$1" |
        iconv -f UTF-8 -t CP1251
}
# class_folder NAME PERCENT: a class folder holding one delivered entry.
class_folder() {
    local folder=$programs/$1
    mkdir -p "$folder/tmp" "$folder/new"
    entry "$2" >"$folder/new/1765815000.M123456P4242R0123456789abcdef.pc07.13.ivanov"
    windows_path "$folder"
}
# settings FILE FOLDER: a settings file naming FOLDER, with a comment and
# CR LF line ends as Notepad writes it.
settings() {
    mkdir -p "$(dirname "$1")"
    printf '# Папка класса\r\nclass_folder = %s\r\n' "$2" >"$1"
}

working=$(local_app_data)/quiz
mkdir -p "$working"
entry 80 >"$working/rezultat.txt"
by_machine=$(class_folder "7а по машине" 50)
beside=$(class_folder "7а рядом" 60)
by_variable=$(class_folder "7а из переменной" 70)
rm -f "$machine_settings" "$programs/classroom.conf"

# expect WHAT PERCENT [VARIABLE]: the summary shows the entry of PERCENT.
expect() {
    local what=$1 percent=$2 summary
    summary=$(DISPLAY= ZACHET_CLASS_FOLDER=${3:-} wine "$program" --summary 2>&1) ||
        fail "$what: --summary ended with status $?: $summary"
    grep -qF "средний $percent %" <<<"$summary" ||
        fail "$what: not the entry of $percent %: $summary"
    echo "$what: $summary"
}

expect "no settings file: the working folder's log" 80
settings "$machine_settings" "$by_machine"
expect "the machine's settings file" 50
settings "$programs/classroom.conf" "$beside"
expect "the file beside the program over the machine's" 60
expect "the variable over both files" 70 "$by_variable"
rm "$programs/classroom.conf"
expect "the machine's again once the file beside is gone" 50
