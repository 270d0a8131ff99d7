#!/bin/bash
# A teacher added to the class's group (usermod -aG) who has not logged in
# again: the account is in the group, the login running the program is not.
# The real program under a real account, its old login's groups kept with
# setpriv, says why it reads nothing (the exact words through --summary;
# the window under that login, kept as a screenshot, shows them in its
# status line); after a new login (the groups read again) it reads the
# entry. Needs root for the accounts.
source "$(dirname "$0")/lib.sh"
: "${DELIVER:?}"
if ((EUID != 0)); then
    log "skipped: needs root to make the accounts"
    exit 77
fi

account="zt$$"
group="zachet-e2e-$$"
remove_accounts() {
    userdel "$account" 2>/dev/null || true
    groupdel "$group" 2>/dev/null || true
}
trap 'remove_accounts; cleanup' EXIT

prepare_workdir
chmod 0711 "$E2E_WORK"
useradd --no-create-home --shell /usr/sbin/nologin "$account"
groupadd "$group"
folder="$E2E_WORK/7a"
install -d -m 0755 "$folder"
install -d -o "$account" -g "$group" -m 3773 "$folder/tmp" "$folder/new"
tool "$DELIVER" "$folder" 1700000100 pc-01 13 "$account" 15.01.2006 "Иван" 12 95 80
# As a pupil's delivery lands: the class's group may read it, no one else.
chgrp "$group" "$folder"/new/*
chmod 0040 "$folder"/new/*
usermod -aG "$group" "$account"

# Runs the program as the teacher with the groups `groups` chooses.
as_teacher() {
    local groups=$1
    shift
    (cd "$E2E_WORK" && env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL HOME="$E2E_WORK" \
        XDG_CONFIG_HOME="$E2E_WORK/config" XDG_DATA_HOME="$E2E_WORK/data" \
        setpriv --reuid="$account" --regid="$account" "$groups" "$RESULTS" "$@")
}

summary=$(as_teacher --clear-groups "$folder" --summary 2>"$E2E_WORK/stderr") ||
    fail "--summary failed: $(cat "$E2E_WORK/stderr")"
[[ "$summary" == "Записей: 0" ]] ||
    fail "read through a group the login lacks: $summary"
expected="zachet-results: нет прав на чтение папки класса: войдите в систему заново после добавления в группу $group"
[[ "$(cat "$E2E_WORK/stderr")" == "$expected" ]] ||
    fail "old login's message: $(cat "$E2E_WORK/stderr")"

# The window under that login opens the folder and shows no entry.
start_display
saved=$RESULTS
RESULTS=setpriv start_results --reuid="$account" --regid="$account" --clear-groups "$saved" "$folder"
RESULTS=$saved
window=$(wait_window "$(results_title 7a 0)")
screenshot old-login >/dev/null
close_window "$window"
expect_exit 0

summary=$(as_teacher --init-groups "$folder" --summary 2>"$E2E_WORK/stderr") ||
    fail "--summary after a new login failed"
[[ "$summary" == "excel, итоговый тест: записей 1 "* ]] || fail "new login's summary: $summary"
[[ ! -s "$E2E_WORK/stderr" ]] || fail "new login told: $(cat "$E2E_WORK/stderr")"
log "passed"
