#!/usr/bin/env bash
# The README's installing route on a fresh Debian 12, first half: its
# package command installs what it needs and makes the .deb. The .deb is
# copied out for the package checks and the install check.
source "$(dirname "$0")/lib.sh"

command=$(readme_command "bash scripts/package.sh")
new_copy package
copy_sources root/zachet
logfile=$FRESHROOT_DIR/package.log
log "$command (log: $logfile)"
in_root bash -c "cd /root/zachet && $command" >"$logfile" 2>&1 ||
    { tail -n 40 "$logfile"; fail "$command failed"; }

debs=("$ROOT"/root/zachet/build/package/zachet_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "no single package in build/package"
rm -rf "$DEB_DIR"
mkdir -p "$DEB_DIR"
cp "${debs[0]}" "$DEB_DIR/"
cleanup
remove_tree "$ROOT"
log "made $(basename "${debs[0]}")"
