#!/usr/bin/env bash
# Makes the base of the fresh-machine checks: a minimal Debian 12 root from
# the archive this machine's apt uses, made anew on every run. The checks
# that follow work in copies of it.
source "$(dirname "$0")/lib.sh"

# sed reads every line: head would leave debian_mirror writing into a
# closed pipe when several sources name the archive, and pipefail would end
# this check without a word.
mirror=$(debian_mirror | sed -n 1p)
[[ -n $mirror ]] || fail "no Debian $SUITE archive among this machine's apt sources"
log "debootstrap $SUITE from $mirror"
# A check killed outright (a timeout) cannot undo its mounts: undo them here,
# innermost first, before the old roots go.
awk -v dir="$FRESHROOT_DIR/" 'index($2, dir) == 1 {print $2}' /proc/self/mounts | sort -r |
    while read -r stale; do umount "$stale" || umount -l "$stale"; done
for copy in base run package install; do remove_tree "$FRESHROOT_DIR/$copy"; done
mkdir -p "$FRESHROOT_DIR/debootstrap-cache"
debootstrap --variant=minbase --cache-dir="$FRESHROOT_DIR/debootstrap-cache" \
    "$SUITE" "$BASE" "$mirror" >"$FRESHROOT_DIR/root.log" 2>&1 ||
    { tail -n 20 "$FRESHROOT_DIR/root.log"; fail "debootstrap failed"; }
[[ $(cut -d. -f1 "$BASE/etc/debian_version") == 12 ]] || fail "the root is not Debian 12"
# The copies are thrown away after each check: dpkg need not flush every
# file it unpacks (as in container images of Debian).
echo force-unsafe-io >"$BASE/etc/dpkg/dpkg.cfg.d/unsafe-io"
log "base root ready"
