# shellcheck shell=bash disable=SC2034  # the paths serve the checks
# Shared steps of the fresh-machine checks: a Debian 12 root made by
# debootstrap (the base), fresh copies of it for each check with /proc, /dev,
# the shared apt download cache and the X server's socket mounted in, and a
# private X server on this machine. Sourced by each check with the checks'
# folder in the build tree and the source tree as its arguments.
#
# Every mount is undone on every way out; a copy is removed only when nothing
# is mounted inside it.
set -euo pipefail

FRESHROOT_DIR=$(realpath -m "${1:?the checks\' folder}")
SOURCE_DIR=$(realpath "${2:?the source tree}")
CHECK_NAME=$(basename "$0" _test.sh)
BASE=$FRESHROOT_DIR/base
APT_CACHE=$FRESHROOT_DIR/apt-archives
DEB_DIR=$FRESHROOT_DIR/deb
SHOTS=$FRESHROOT_DIR/screenshots
SUITE=bookworm

log() { printf '[freshroot.%s %(%T)T] %s\n' "$CHECK_NAME" -1 "$*" >&2; }
fail() {
    log "FAIL: $*"
    [[ -n ${DISPLAY:-} ]] && log "screen: $(screenshot failure 2>/dev/null)"
    exit 1
}

if ((EUID != 0)); then
    echo "SKIP: making and entering a Debian root needs root (debootstrap, chroot, mount)"
    exit 77
fi

ROOT=""
MOUNTS=()
XVFB_PID=""
cleanup() {
    local i
    if [[ -n $XVFB_PID ]]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    for ((i = ${#MOUNTS[@]} - 1; i >= 0; i--)); do
        umount "${MOUNTS[i]}" 2>/dev/null || umount -l "${MOUNTS[i]}" || true
    done
    MOUNTS=()
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mount_in() {
    local target=$1
    shift
    mount "$@" "$target"
    MOUNTS+=("$target")
}

# True when something is mounted at or below the folder.
has_mounts() { awk -v dir="$1" '$2 == dir || index($2, dir "/") == 1 {found = 1} END {exit !found}' /proc/self/mounts; }

# Removes a root made here, never while something is mounted inside it (a
# bind mount would take the host's files along).
remove_tree() {
    local dir=$1
    [[ -e $dir ]] || return 0
    ! has_mounts "$dir" || fail "$dir still has mounts; not removed"
    rm -rf --one-file-system "$dir"
}

# The Debian archive this machine's apt uses, from its sources (one-line and
# deb822 form): the first that serves Debian 12's main suite under its name
# or as (old)stable. The security archive serves other suites.
ARCHIVE_SUITES="^($SUITE|stable|oldstable)\$"
debian_mirror() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r $file ]] || continue
        sed -E 's/\[[^]]*\]//' "$file" | awk -v suites="$ARCHIVE_SUITES" '$1 == "deb" && $3 ~ suites {print $2; exit}'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -r $file ]] || continue
        awk -v suites="$ARCHIVE_SUITES" 'BEGIN {RS = ""; FS = "\n"}
            {
                uri = ""; hit = 0; on = 1
                for (i = 1; i <= NF; i++) {
                    value = $i; sub(/^[A-Za-z-]+:[ \t]*/, "", value)
                    if ($i ~ /^URIs:/) {split(value, u, " "); uri = u[1]}
                    if ($i ~ /^Suites:/) {n = split(value, s, " "); for (j = 1; j <= n; j++) if (s[j] ~ suites) hit = 1}
                    if ($i ~ /^Enabled:/ && value ~ /^no/) on = 0
                }
                if (hit && on && uri != "") {print uri; exit}
            }' "$file"
    done
}

# A fresh copy of the base named `name`, with what programs inside need
# mounted; sets ROOT.
new_copy() {
    local name=$1 node
    [[ -x $BASE/bin/bash ]] || fail "no base root in $BASE (freshroot.root makes it)"
    ROOT=$FRESHROOT_DIR/$name
    remove_tree "$ROOT"
    cp -a "$BASE" "$ROOT"
    cp /etc/resolv.conf "$ROOT/etc/resolv.conf"
    mount_in "$ROOT/proc" -t proc proc
    # A /dev of its own, so that nothing done inside reaches the host's.
    mount_in "$ROOT/dev" -t tmpfs -o mode=0755,nosuid dev
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r node major minor <<<"$node"
        mknod -m 0666 "$ROOT/dev/$node" c "$major" "$minor"
    done
    mkdir -p "$ROOT/dev/pts" "$ROOT/dev/shm"
    mount_in "$ROOT/dev/pts" -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts
    ln -s pts/ptmx "$ROOT/dev/ptmx"
    mount_in "$ROOT/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev shm
    # Packages downloaded once serve every copy.
    mkdir -p "$APT_CACHE/partial"
    mount_in "$ROOT/var/cache/apt/archives" --bind "$APT_CACHE"
}

# Runs a command inside the copy as root, in a login-like environment of a
# fresh machine: no locale, the root's PATH.
in_root() {
    chroot "$ROOT" env -i HOME=/root TERM=dumb PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        "$@"
}

# The tracked files of this checkout, as a fresh clone holds them, into
# `dir` inside the copy.
copy_sources() {
    local dir=$ROOT/$1
    mkdir -p "$dir"
    git -C "$SOURCE_DIR" ls-files -z | (cd "$SOURCE_DIR" && tar --null -T - -cf -) | tar -xf - -C "$dir" ||
        fail "could not copy the tracked files of $SOURCE_DIR (a git checkout is needed)"
}

# The command of a README code block's line that starts with `start`,
# without its comment.
readme_command() {
    local line
    line=$(grep -m1 -E "^$1( |\$)" "$SOURCE_DIR/README.md") || fail "the README has no line starting with \"$1\""
    sed 's/[[:space:]]*#.*//' <<<"$line"
}

# A private X server whose socket is also seen inside the copy; sets DISPLAY.
start_display() {
    local numfile=$FRESHROOT_DIR/$CHECK_NAME.display
    : >"$numfile"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$numfile" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do [[ -s $numfile ]] && break; sleep 0.1; done
    [[ -s $numfile ]] || fail "Xvfb did not start"
    DISPLAY=:$(head -n1 "$numfile")
    export DISPLAY
    mkdir -p "$ROOT/tmp/.X11-unix"
    mount_in "$ROOT/tmp/.X11-unix" --bind /tmp/.X11-unix
}

# Our own tools need a UTF-8 character type to match Cyrillic titles.
tool() { LC_ALL=C.UTF-8 "$@"; }

# Prints the id of the visible window titled exactly `title`, read from its
# UTF-8 name: the legacy one is in the program's locale, which may lack
# Cyrillic.
window_titled() {
    local window
    for window in $(tool xdotool search --onlyvisible --name '' 2>/dev/null); do
        if [[ $(tool xprop -id "$window" _NET_WM_NAME 2>/dev/null) == "_NET_WM_NAME(UTF8_STRING) = \"$1\"" ]]; then
            echo "$window"
            return 0
        fi
    done
    return 1
}

shown_titles() {
    local window
    for window in $(tool xdotool search --onlyvisible --name '' 2>/dev/null); do
        tool xprop -id "$window" _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = //p'
    done | paste -sd,
}

# Waits up to `seconds` for a window titled `title` while process `pid` runs;
# prints its id. `pid` ending first fails the check with the end of `log`.
wait_window_of() {
    local title=$1 seconds=$2 pid=$3 logfile=$4 deadline=$((SECONDS + $2))
    until window_titled "$title" >/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null; then
            tail -n 40 "$logfile" >&2
            fail "ended before showing the window \"$title\" (log: $logfile)"
        fi
        if ((SECONDS >= deadline)); then
            tail -n 20 "$logfile" >&2
            fail "no window \"$title\" within ${seconds}s; shown: $(shown_titles)"
        fi
        sleep 1
    done
}

screenshot() {
    mkdir -p "$SHOTS"
    tool import -window root "$SHOTS/$CHECK_NAME-$1.png" || fail "screenshot $1 failed"
    printf '%s\n' "$SHOTS/$CHECK_NAME-$1.png"
}
