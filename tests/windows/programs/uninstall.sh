#!/usr/bin/env bash
# The uninstaller run silently: the installed files, the install folder, the
# empty settings folder in ProgramData, the Start-menu entries and the
# registry key are gone; the pupils' results in
# their own folders stay.
#   uninstall.sh
source "$(dirname "$0")/wine.sh"
unset WINEPATH

installed=$WINEPREFIX/drive_c/Program\ Files/Zachet
[[ -x $installed/uninstall.exe ]] || fail "nothing installed to remove"
results=$(local_app_data)/quiz/rezultat.txt
had_results=$([[ -f $results ]] && echo yes || echo no)
wine "$installed/uninstall.exe" /S || fail "the uninstaller ended with status $?"
# The uninstaller runs on from a copy of itself; wine's server ends after it.
wineserver -w

[[ ! -e $installed ]] || fail "left in the install folder: $(find "$installed")"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Зачёт"
[[ ! -e $menu ]] || fail "left in the Start menu: $(find "$menu")"
[[ ! -e $WINEPREFIX/drive_c/ProgramData/Zachet ]] || fail "the empty settings folder is left in ProgramData"
[[ -z $(uninstall_key) ]] || fail "the uninstall key is still there: $(uninstall_key)"
[[ $had_results == no || -f $results ]] || fail "the uninstaller removed $results"
echo "uninstalled: no files, menu entries or registry key left"
