#!/usr/bin/env bash
# The collector in the package: the program, its manual page and its
# systemd template unit, which nothing enables (no maintainer script, no
# link under /etc/systemd), running exactly zachet-collect --folder for the
# class it is named after, as a unit systemd accepts. The package has no
# maintainer scripts at all, so apt remove keeps only the conffile, which
# apt purge removes (what the README tells the administrator).
source "$(dirname "$0")/lib.sh"

unit=$ROOT/lib/systemd/system/zachet-collect@.service
[[ -f $unit ]] || fail "no zachet-collect@.service in /lib/systemd/system"
[[ -x $ROOT/usr/bin/zachet-collect ]] || fail "no /usr/bin/zachet-collect"
[[ -f $ROOT/usr/share/man/man1/zachet-collect.1.gz ]] || fail "no manual page"
grep -qx 'ExecStart=/usr/bin/zachet-collect --folder /srv/zachet/%i' "$unit" ||
  fail "the unit does not run exactly zachet-collect --folder: $(grep ExecStart "$unit")"
grep -qx 'ReadWritePaths=-/srv/zachet/%i' "$unit" || fail "the unit may write beyond its folder"
grep -qx 'WantedBy=multi-user.target' "$unit" || fail "the unit cannot be enabled"
[[ ! -e $ROOT/etc/systemd ]] || fail "the package enables something: $(find "$ROOT/etc/systemd")"

dpkg-deb -e "$DEB" "$WORK/control"
for script in preinst postinst prerm postrm; do
  [[ ! -e $WORK/control/$script ]] || fail "the package has a $script"
done
[[ $(cat "$WORK/control/conffiles") == /etc/zachet/classroom.conf ]] ||
  fail "conffiles: $(cat "$WORK/control/conffiles")"

# systemd's own check of the unit, with the program where the unpacked
# package has it.
if command -v systemd-analyze >/dev/null; then
  mkdir "$WORK/units"
  sed "s|/usr/bin/zachet-collect|$ROOT/usr/bin/zachet-collect|" "$unit" \
    >"$WORK/units/zachet-collect@7a.service"
  systemd-analyze verify --man=no "$WORK/units/zachet-collect@7a.service" ||
    fail "systemd-analyze verify refuses the unit"
fi

# Russian answers without a display, and no work as root.
output=$(env -i PATH=/usr/bin:/bin "$ROOT/usr/bin/zachet-collect" --help)
grep -q '^Использование: zachet-collect --folder ПАПКА' <<<"$output" || fail "--help: $output"
if [[ $(id -u) -eq 0 ]]; then
  mkdir -p "$WORK/7a/new"
  status=0
  output=$("$ROOT/usr/bin/zachet-collect" --folder "$WORK/7a" --once 2>&1) || status=$?
  [[ $status -eq 1 && $output == *"От имени root сборщик не работает"* ]] ||
    fail "as root: status $status, $output"
  [[ ! -e $WORK/7a/cur ]] || fail "as root it made cur/"
fi
echo "collector ok"
