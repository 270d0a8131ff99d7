#!/usr/bin/env bash
# The installer run silently as an administrator does, with a class folder
# named in Russian (made here, for the installed programs' test): every staged file lands in Program Files, the class
# folder in classroom.conf beside the programs (UTF-8), the machine's
# settings folder in ProgramData, the Start-menu
# entries for all users and the uninstaller's key in the registry.
#   install.sh SETUP.exe STAGE
source "$(dirname "$0")/wine.sh"
installer=$1 stage=$2
unset WINEPATH # the programs run on what was installed alone

installed=$WINEPREFIX/drive_c/Program\ Files/Zachet
rm -rf "$(test_class_folder)"
mkdir -p "$(test_class_folder)/tmp" "$(test_class_folder)/new"
folder=$(windows_path "$(test_class_folder)")
wine "$installer" /S "/CLASSFOLDER=$folder" || fail "the installer ended with status $?"
# The registry reaches its file once wine's server has ended.
wineserver -w

diff <(cd "$stage" && find . -type f | sort) \
    <(cd "$installed" && find . -type f ! -name uninstall.exe ! -name classroom.conf | sort) ||
    fail "the installed files differ from the staged ones"
expected=$(printf '# Написано установщиком. Папка класса:\r\nclass_folder = %s\r\n' "$folder")
[[ $(cat "$installed/classroom.conf") == "$expected" ]] ||
    fail "classroom.conf: $(od -c "$installed/classroom.conf" | head)"
# Wine's icacls does nothing, so the folder's rights cannot be seen here.
[[ -d $WINEPREFIX/drive_c/ProgramData/Zachet ]] || fail "no machine settings folder in ProgramData"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Зачёт"
for entry in "Зачёт.lnk" "Зачёт — результаты.lnk" "Зачёт — тесты учителя.lnk"; do
    [[ -f $menu/$entry ]] || fail "no Start-menu entry $entry: $(ls "$menu" 2>&1)"
done
key=$(uninstall_key)
[[ -n $key ]] || fail "no uninstall key in the registry"
grep -qF '"UninstallString"="\"C:\\Program Files\\Zachet\\uninstall.exe\""' <<<"$key" ||
    fail "the uninstall key names no uninstaller: $key"
echo "installed $(find "$installed" -type f | wc -l) files; uninstall key:"
echo "$key"
