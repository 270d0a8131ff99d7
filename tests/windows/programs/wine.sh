# Sourced by the tests of the Windows programs: runs them under wine in a
# wine prefix of the build's own, with the Qt of scripts/windows-qt.sh and
# the compiler's runtime on wine's search path for DLLs.
#   needs: WINE_STATE (a folder in the build tree), WINDOWS_QT (the prefix)
set -euo pipefail
: "${WINE_STATE:?}" "${WINDOWS_QT:?}"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Waits up to `timeout` seconds until the command succeeds.
wait_until() {
    local timeout=$1 what=$2
    shift 2
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out after ${timeout}s waiting for $what"
        sleep 0.2
    done
}

# The Windows name of a Unix path, on wine's drive Z:.
windows_path() { echo "Z:${1//\//\\}"; }

runtime_dir() { dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")"; }

export WINEPREFIX=$WINE_STATE/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPATH="$(windows_path "$WINDOWS_QT/bin");$(windows_path "$(runtime_dir libstdc++-6.dll)");$(windows_path "$(runtime_dir libwinpthread-1.dll)")"
# The program's own language, as a Russian Windows has it (code page 1251
# for 8-bit text).
export LANG=ru_RU.UTF-8 LC_ALL=
unset WAYLAND_DISPLAY

# A wine session started without a display (the prefix's making, a help
# test) would show no window of a program started into it later: each test
# has a session of its own, ended with the test.
end_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    [[ -z ${XVFB_PID:-} ]] || kill "$XVFB_PID" 2>/dev/null || true
}
trap end_wine EXIT

# The first run makes the prefix; a lock keeps parallel tests from doing it
# twice at once.
mkdir -p "$WINE_STATE"
DISPLAY= flock "$WINE_STATE/prefix.lock" bash -c \
    '[[ -d $WINEPREFIX/drive_c ]] || wine cmd /c exit >/dev/null 2>&1 || true'
end_wine

# The user's local application data folder in the prefix.
local_app_data() { echo "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"; }

# Starts Xvfb on a free display for the programs' windows and exports
# DISPLAY; it ends with the test.
start_display() {
    local display_file=$WINE_STATE/display-$$
    : >"$display_file"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$display_file" \
        2>"$WINE_STATE/xvfb.log" &
    XVFB_PID=$!
    wait_until 10 "the X server" test -s "$display_file"
    DISPLAY=":$(head -n 1 "$display_file")"
    export DISPLAY
}

# Waits for the window titled exactly `title` and keeps a screenshot of the
# screen as SHOTS/NAME.png.
wait_and_screenshot() {
    local title=$1 shots=$2 name=$3
    # The first start of wine's own services in the prefix takes a while.
    wait_until 120 "the window «$title»" xdotool search --onlyvisible --name "^$title\$"
    sleep 1 # the window's first paint
    mkdir -p "$shots"
    import -window root "$shots/$name.png"
}

# The steps of tests/e2e/quizkeys.sh through the quiz's windows, by xdotool
# on the windows wine shows; typing needs XWIN, the end-to-end tests' window
# helper, to put the Cyrillic letters on the keyboard map first.
wait_window() {
    local title=$1 window
    wait_until 60 "the window «$title»" xdotool search --onlyvisible --name "^$title\$"
    window=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
    # Wine takes clicks into a window once it has painted it.
    sleep 0.5
    echo "$window"
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
type_into() {
    "${XWIN:?}" bind "$4"
    click "$1" "$2" "$3"
    xdotool key ctrl+a
    xdotool type --delay 20 -- "$4"
}
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/quizkeys.sh"

# The installer's key in the 64-bit registry, as wine keeps it in its file
# (written once the wine server has ended); empty when there is none.
uninstall_key() {
    awk '/^\[/ {shown = index($0, "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Zachet]") == 1}
         shown' "$WINEPREFIX/system.reg"
}

# The class folder the installer's test names, in Russian.
test_class_folder() { echo "$WINE_STATE/класс-7а"; }
