#!/usr/bin/env bash
# The package's control data and the files it installs: dependencies, the
# settings file as a conffile, Debian's documentation files, stripped
# binaries, and --help and --version answered without a display.
source "$(dirname "$0")/lib.sh"

depends=$(dpkg-deb -f "$DEB" Depends)
for needed in fonts-liberation fonts-dejavu-core qt6-translations-l10n libqt6widgets6 libjpeg62-turbo; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
[[ $(dpkg-deb -f "$DEB" Package) == zachet ]] || fail "package name"
[[ -n $(dpkg-deb -f "$DEB" Description | sed 1d) ]] || fail "no extended description"

dpkg-deb -e "$DEB" "$WORK/control"
grep -qx /etc/zachet/classroom.conf "$WORK/control/conffiles" || fail "settings file is no conffile"
grep -qx '# class_folder = /srv/zachet/class' "$ROOT/etc/zachet/classroom.conf" ||
  fail "the settings file does not show the class folder key commented out"

doc=$ROOT/usr/share/doc/zachet
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "copyright is not machine-readable"
changelog_version=$(zcat "$doc/changelog.Debian.gz" | sed -n '1s/^zachet (\([^)]*\)).*/\1/p')
[[ $changelog_version == "$(dpkg-deb -f "$DEB" Version)" ]] ||
  fail "changelog version $changelog_version is not the package's"

# gzip -9n: no file name and no time stamp in the header (flags and mtime 0).
for gz in "$doc/changelog.Debian.gz" "$ROOT"/usr/share/man/man1/*.gz; do
  [[ $(od -An -tx1 -j3 -N5 "$gz" | tr -d ' ') == 0000000000 ]] || fail "$gz keeps a name or time"
done

diff <(ls "$ROOT/usr/share/zachet/pictures" | LC_ALL=C sort) \
     <(LC_ALL=C sort "$(dirname "$0")/../../pictures/pictures.txt") || fail "pictures missing"
[[ -x $ROOT/usr/libexec/zachet/Project1 && ! -e $ROOT/usr/bin/Project1 ]] ||
  fail "Project1 belongs out of PATH, in /usr/libexec/zachet"
while IFS= read -r -d '' binary; do
  file -b "$binary" | grep -q ', stripped' || fail "not stripped: ${binary#"$ROOT"}"
done < <(find "$ROOT" -type f -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print0)

# No display, no session: each answers in Russian and exits 0; the launcher
# prepares no folder for it.
answers() {
  local program=$1 option=$2 pattern=$3 output
  output=$(env -i PATH=/usr/bin:/bin HOME="$WORK/home" "$program" "$option") ||
    fail "${program#"$ROOT"} $option exited with $?"
  grep -q -- "$pattern" <<<"$output" || fail "${program#"$ROOT"} $option printed: $output"
}
for row in "${PROGRAMS[@]}" "libexec/zachet/Project1"; do
  read -r command _ <<<"$row"
  [[ $command == */* ]] && program=$ROOT/usr/$command || program=$ROOT/usr/bin/$command
  answers "$program" --help '^Использование: '
  answers "$program" --version "$UPSTREAM_VERSION"
done
[[ ! -e $WORK/home ]] || fail "--help or --version prepared a working folder"
echo "contents ok"
