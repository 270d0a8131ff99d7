#!/usr/bin/env bash
# Each program's desktop entry, AppStream data, icons and manual page, as the
# package installs them: the entry is valid, runs the installed command,
# names an installed icon and the windows' class; the AppStream data is
# valid and points back at the entry and the command; all of them and the
# README give the program one Russian name.
source "$(dirname "$0")/lib.sh"

share=$ROOT/usr/share
for row in "${PROGRAMS[@]}"; do
  read -r command id icon <<<"$row"
  entry=$share/applications/$id.desktop
  metainfo=$share/metainfo/$id.metainfo.xml
  [[ -f $entry && -f $metainfo ]] || fail "$id: desktop entry or AppStream data missing"

  desktop-file-validate "$entry" || fail "$id.desktop is not valid"
  [[ $(entry_command "$entry") == "/usr/bin/$command" ]] ||
    fail "$id: Exec=$(entry_value "$entry" Exec) is not the installed /usr/bin/$command"
  [[ -x $ROOT/usr/bin/$command ]] || fail "$id: /usr/bin/$command is not in the package"
  [[ $(entry_value "$entry" Icon) == "$icon" ]] || fail "$id: Icon= is not $icon"
  [[ -n $(entry_value "$entry" StartupWMClass) ]] || fail "$id: no StartupWMClass"

  for size in 48 64 128 256; do
    png=$share/icons/hicolor/${size}x$size/apps/$icon.png
    [[ $(identify -format '%m %wx%h' "$png" 2>/dev/null) == "PNG ${size}x$size" ]] ||
      fail "$id: no ${size}x$size PNG icon"
  done
  [[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "$id: no scalable icon"
  [[ -f $share/man/man1/$command.1.gz ]] || fail "$command: no manual page"
  man --warnings -l "$share/man/man1/$command.1.gz" 2>&1 >/dev/null | grep . && fail "$command.1 has errors"

  appstreamcli validate --no-net "$metainfo" || fail "$id.metainfo.xml is not valid"
  grep -qF "<id>$id</id>" "$metainfo" || fail "$id: AppStream ID differs"
  grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "$id: AppStream data does not launch $id.desktop"
  grep -qF "<binary>$command</binary>" "$metainfo" || fail "$id: AppStream data does not provide $command"
  grep -qF "<release version=\"$UPSTREAM_VERSION\"" "$metainfo" ||
    fail "$id: AppStream data has no release $UPSTREAM_VERSION"
  # One Russian name in the menu, the software centre, the manual page and
  # the README.
  name=$(entry_value "$entry" 'Name\[ru\]')
  grep -qF "<name xml:lang=\"ru\">$name</name>" "$metainfo" || fail "$id: AppStream's Russian name is not «$name»"
  zcat "$share/man/man1/$command.1.gz" | grep -qF "$name" || fail "$command.1 does not name «$name»"
  grep -qF "$name" "$(dirname "$0")/../../README.md" || fail "README does not name «$name»"
done
# The quiz's second entry, for the teacher's tests: the same launcher with
# --tests, the quiz's icon and windows' class, and a name the README gives.
tests_entry=$share/applications/ru.zachet.Tests.desktop
desktop-file-validate "$tests_entry" || fail "ru.zachet.Tests.desktop is not valid"
[[ $(entry_value "$tests_entry" Exec) == "/usr/bin/zachet --tests" ]] ||
  fail "ru.zachet.Tests: Exec=$(entry_value "$tests_entry" Exec) is not /usr/bin/zachet --tests"
[[ $(entry_value "$tests_entry" Icon) == zachet ]] || fail "ru.zachet.Tests: Icon= is not zachet"
[[ $(entry_value "$tests_entry" StartupWMClass) == Project1 ]] || fail "ru.zachet.Tests: not the quiz's windows"
grep -qF "$(entry_value "$tests_entry" 'Name\[ru\]')" "$(dirname "$0")/../../README.md" ||
  fail "README does not name the teacher's tests' entry"
# Every entry the package ships is one of the programs above or that one.
[[ $(ls "$share/applications" | wc -l) -eq $((${#PROGRAMS[@]} + 1)) ]] || fail "unexpected desktop entries"
echo "desktop data ok"
