# shellcheck shell=bash
# Shared steps of the package checks: finds the .deb in the given folder
# (freshroot.package copies it there) and unpacks it into a fresh folder,
# $ROOT, as dpkg would install it. Sourced by each check with that folder as
# its argument.
set -euo pipefail

deb_dir=$1
debs=("$deb_dir"/zachet_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { echo "no single package in $deb_dir"; exit 1; }
DEB=${debs[0]}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
UPSTREAM_VERSION=$(dpkg-deb -f "$DEB" Version | sed 's/-[^-]*$//')

fail() { echo "FAIL: $*" >&2; exit 1; }

# The programs users start from the menu, one row each: command, desktop ID,
# icon. The teacher's results program is checked whenever the package has it.
PROGRAMS=("zachet ru.zachet.Quiz zachet")
if [[ -e $ROOT/usr/bin/zachet-results ]]; then
  PROGRAMS+=("zachet-results ru.zachet.Results zachet-results")
fi
if [[ -e $ROOT/usr/bin/zachet-editor ]]; then
  PROGRAMS+=("zachet-editor ru.zachet.Editor zachet-editor")
fi

# The value of `key` in the main group of a desktop entry.
entry_value() { sed -n "s/^$2=//p" "$1" | head -n1; }
# The command an entry's Exec= runs, without the file field code (%f ...)
# the desktop fills in.
entry_command() { entry_value "$1" Exec | sed 's/ %[fFuU]$//'; }
