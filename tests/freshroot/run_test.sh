#!/usr/bin/env bash
# The README's run command on a fresh Debian 12, as root: it installs what
# it needs, builds, and shows the welcome window on this check's X server.
# Any package missing from its own list stops it before the window.
source "$(dirname "$0")/lib.sh"

command=$(readme_command "bash scripts/run.sh")
new_copy run
copy_sources root/zachet
start_display

logfile=$FRESHROOT_DIR/run.log
log "$command (log: $logfile)"
# A session of its own, so that the whole program tree can be ended.
setsid chroot "$ROOT" env -i HOME=/root DISPLAY="$DISPLAY" PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /root/zachet && $command" >"$logfile" 2>&1 &
run_pid=$!
stop_run() { kill -- "-$run_pid" 2>/dev/null || true; wait "$run_pid" 2>/dev/null || true; }
trap 'stop_run; cleanup' EXIT

wait_window_of Form1 2400 "$run_pid" "$logfile"
screenshot welcome >/dev/null
stop_run
trap cleanup EXIT
cleanup
remove_tree "$ROOT"
log "the welcome window came up"
