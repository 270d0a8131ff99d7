# shellcheck shell=bash
# The real screen reader for the end-to-end cases: Orca on the AT-SPI bus of
# a private D-Bus session, speaking through speech-dispatcher, whose output
# module writes each utterance to a file (its sound goes to libao's null
# device; with no sound device the default output hangs Orca after its
# second utterance). Sourced after lib.sh; start_screen_reader once the
# display is up, then press_and_hear for each key.

SPOKEN=""
DBUS_PID=""
SPEECHD_PID=""
ORCA_PID=""

# Ends a process and what it started (the bus starts the AT-SPI bus and its
# registry as they are asked for), the children first, by their ids.
kill_tree() {
    local child
    for child in $(ps -o pid= --ppid "$1" || true); do
        kill_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}

# Orca takes a while to shut down after its signal, and the next case's Orca
# refuses to start while this one runs: waits for it, at most 10 seconds,
# before ending it for good.
end_orca() {
    local tries state
    for ((tries = 0; tries < 100; tries++)); do
        state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null || echo gone)
        [[ $state != Z && $state != gone ]] || break
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

stop_screen_reader() {
    local pid
    for pid in "$ORCA_PID" "$SPEECHD_PID" "$DBUS_PID"; do
        [[ -n "$pid" ]] || continue
        kill_tree "$pid"
    done
    [[ -z "$ORCA_PID" ]] || end_orca "$ORCA_PID"
    # What Orca said stays beside the screenshots for a person to read.
    if [[ -n "$SPOKEN" && -s "$SPOKEN" ]]; then
        cp "$SPOKEN" "$E2E_SHOTS/$CASE_NAME-spoken.txt"
        log "Orca's words: $E2E_SHOTS/$CASE_NAME-spoken.txt"
    fi
    return 0
}
trap 'stop_screen_reader; cleanup' EXIT

# speech-dispatcher's generic module runs a command for each utterance.
configure_speech() {
    local config=$E2E_WORK/config/speech-dispatcher
    mkdir -p "$config/modules" "$E2E_WORK/home"
    cat >"$config/speechd.conf" <<CONF
AddModule "logger" "sd_generic" "logger.conf"
DefaultModule logger
DefaultLanguage "ru"
AudioOutputMethod "libao"
LogDir "$E2E_WORK"
CONF
    cat >"$config/modules/logger.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' '\$DATA' >> $SPOKEN"
GenericLanguage "ru" "ru" "utf-8"
AddVoice "ru" "MALE1" "ru"
CONF
    # Without a sound device the module still opens one: libao's null.
    echo "default_driver=null" >"$E2E_WORK/home/.libao"
}

start_screen_reader() {
    SPOKEN=$E2E_WORK/spoken.txt
    : >"$SPOKEN"
    configure_speech
    export HOME=$E2E_WORK/home XDG_CONFIG_HOME=$E2E_WORK/config XDG_RUNTIME_DIR=$E2E_WORK/runtime
    # Qt's programs speak to the AT-SPI bus whether or not they see Orca.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$E2E_WORK/bus" \
        >"$E2E_WORK/dbus.out" 2>&1 &
    DBUS_PID=$!
    wait_until 10 "the session bus" test -s "$E2E_WORK/bus"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_WORK/bus")
    export DBUS_SESSION_BUS_ADDRESS
    speech-dispatcher --run-single --timeout 0 --config-dir "$XDG_CONFIG_HOME/speech-dispatcher" \
        >"$E2E_WORK/speechd.out" 2>&1 &
    SPEECHD_PID=$!
    mkdir -p "$E2E_WORK/orca"
    # One still shutting down (a case killed before its own wait) is given
    # time; one that stays is named in the failure.
    other_orcas_gone 15
    # A session of its own: Orca signals its process group as it stops.
    setsid orca --user-prefs "$E2E_WORK/orca" --debug-file "$E2E_WORK/orca-debug.txt" \
        >"$E2E_WORK/orca.out" 2>&1 &
    ORCA_PID=$!
    wait_until 20 "Orca to start speaking" orca_started
}

other_orcas_gone() {
    local deadline=$((SECONDS + $1))
    while pgrep -u "$(id -u)" -x orca >/dev/null; do
        ((SECONDS < deadline)) ||
            fail "another Orca of this user still runs: $(pgrep -a -u "$(id -u)" -x orca | tr '\n' ' ')"
        sleep 0.2
    done
}

# Orca declines to start while another Orca of the same user runs (as on a
# machine shared by several test runs): said as the reason, not a timeout.
orca_started() {
    local state
    state=$(awk '{print $3}' "/proc/$ORCA_PID/stat" 2>/dev/null || echo gone)
    [[ $state != Z && $state != gone ]] ||
        fail "Orca ended as it started: $(tr '\n' ' ' <"$E2E_WORK/orca.out")"
    heard_since 0 "Чтение с экрана включено"
}

spoken_lines() { wc -l <"$SPOKEN"; }

# True when Orca has said `phrase` after the first `from` lines of the log.
heard_since() { tail -n +"$(($1 + 1))" "$SPOKEN" | grep -qF -- "$2"; }

# Presses a key and waits for Orca to say each phrase given (none: anything).
# A sentence of an utterance may come on a line of its own.
press_and_hear() {
    local key=$1 from phrase
    shift
    from=$(spoken_lines)
    tool xdotool key "$key"
    if (($# == 0)); then
        wait_until 20 "Orca to say anything after $key" eval '(($(spoken_lines) > from))'
    fi
    for phrase in "$@"; do
        wait_until 20 "Orca to say «$phrase» after $key" heard_since "$from" "$phrase"
    done
}
