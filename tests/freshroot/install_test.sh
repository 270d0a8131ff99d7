#!/usr/bin/env bash
# The README's installing route on a fresh Debian 12, second half: apt
# installs the .deb the package check made, with every package it needs.
# With a class folder set up as the README says, a new pupil starts the quiz
# and the teacher the results program, each from its menu entry's command.
# The default sans-serif face is a proportional one, and a message box is
# kept as a screenshot for a person to look at.
source "$(dirname "$0")/lib.sh"

debs=("$DEB_DIR"/zachet_*.deb)
[[ -f ${debs[0]} ]] || fail "no package in $DEB_DIR (freshroot.package makes it)"
command=$(readme_command "apt install")
new_copy install
start_display
mkdir -p "$ROOT/root/zachet/build/package"
cp "${debs[0]}" "$ROOT/root/zachet/build/package/"
logfile=$FRESHROOT_DIR/install.log
log "$command (log: $logfile)"
in_root bash -c "apt-get update && cd /root/zachet && DEBIAN_FRONTEND=noninteractive $command -y" \
    >"$logfile" 2>&1 || { tail -n 40 "$logfile"; fail "$command failed"; }

# The class folder as the README's server section makes it, on this computer.
in_root bash -e -c '
    groupadd zachet-7a
    useradd -m teacher
    usermod -aG zachet-7a teacher
    useradd -m pupil
    install -d -o root -g root -m 0755 /srv/zachet /srv/zachet/7a
    install -d -o teacher -g zachet-7a -m 3773 /srv/zachet/7a/tmp /srv/zachet/7a/new
    echo "class_folder = /srv/zachet/7a" >/etc/zachet/classroom.conf' >>"$logfile" 2>&1 ||
    fail "setting up the class folder failed"

pids=()
stop_programs() {
    local pid
    for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
}
trap 'stop_programs; cleanup' EXIT

# Starts the command of a desktop entry as `user`, in a session of its own.
start_entry() {
    local user=$1 id=$2 exec_line uid
    exec_line=$(sed -n 's/^Exec=//p' "$ROOT/usr/share/applications/$id.desktop" | head -n1 | sed 's/ %[fFuU]//g')
    [[ -n $exec_line ]] || fail "$id.desktop has no Exec="
    uid=$(in_root id -u "$user")
    in_root install -d -o "$user" -g "$user" -m 0700 "/run/user/$uid"
    setsid chroot "$ROOT" setpriv --reuid="$user" --regid="$user" --init-groups \
        env -i HOME="/home/$user" USER="$user" PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$DISPLAY" \
        XDG_RUNTIME_DIR="/run/user/$uid" sh -c "exec $exec_line" >"$FRESHROOT_DIR/$id.log" 2>&1 &
    pids+=($!)
    log "$user: $exec_line"
}

# Client coordinates in the quiz's layouts.
click() { tool xdotool mousemove --window "$1" "$2" "$3" click 1; }

start_entry pupil ru.zachet.Quiz
wait_window_of Form1 30 "${pids[-1]}" "$FRESHROOT_DIR/ru.zachet.Quiz.log"
welcome=$(window_titled Form1)
[[ -f $ROOT/home/pupil/.local/share/quiz/rezultat.txt ]] || fail "the quiz prepared no working folder"

# An age typed as letters gets a message box, in Qt's default font.
click "$welcome" 333 160
wait_window_of "Выбор теста" 10 "${pids[-1]}" "$FRESHROOT_DIR/ru.zachet.Quiz.log"
selection=$(window_titled "Выбор теста")
click "$selection" 260 218
tool xdotool key ctrl+a type abc
click "$selection" 48 80
click "$selection" 288 80
click "$selection" 220 284
wait_window_of Project1 10 "${pids[-1]}" "$FRESHROOT_DIR/ru.zachet.Quiz.log"
sleep 1
log "message box: $(screenshot message-box)"

# What Qt asks fontconfig for when a window names no font.
sans=$(FONTCONFIG_SYSROOT=$ROOT fc-match -f '%{family[0]}\n' sans-serif)
spacing=$(FONTCONFIG_SYSROOT=$ROOT fc-match -f '%{spacing}\n' sans-serif)
log "fc-match sans-serif: $sans"
[[ -z $spacing || $spacing == 0 ]] || fail "the default sans-serif face \"$sans\" is monospaced (spacing $spacing)"
case $sans in
    "DejaVu Sans" | "Liberation Sans") ;;
    *) fail "the default sans-serif face is \"$sans\", not a proportional face the package brings" ;;
esac

start_entry teacher ru.zachet.Results
wait_window_of "7a, записей: 0 — Результаты тестов" 30 "${pids[-1]}" "$FRESHROOT_DIR/ru.zachet.Results.log"
screenshot results >/dev/null

stop_programs
trap cleanup EXIT
cleanup
remove_tree "$ROOT"
log "both programs started from their menu entries"
