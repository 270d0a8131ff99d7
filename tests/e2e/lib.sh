# shellcheck shell=bash disable=SC2034  # the layout constants serve the cases
# Shared steps of the end-to-end cases: a private X server, the real program
# in a fresh working directory, clicks and typing by client coordinates,
# screenshots and pixel checks. Sourced by each case script.
#
# Expected in the environment (CTest sets them):
#   PROJECT1        the program
#   XWIN            the window helper (find by title, close request, keys)
#   PICTURES_DIR    the quiz's JPEG files
#   E2E_SHOTS       where screenshots are kept for a person to look at
set -eEuo pipefail
shopt -s inherit_errexit

: "${PROJECT1:?}" "${XWIN:?}" "${PICTURES_DIR:?}" "${E2E_SHOTS:?}"
for built in "$PROJECT1" "$XWIN"; do
    [[ -x "$built" ]] || { echo "not built: $built" >&2; exit 1; }
done

CASE_NAME=$(basename "$0" .sh)
APP_PID=""
# The working directory, made by prepare_workdir.
E2E_WORK=""
XVFB_PID=""
WAIT_TIMEOUT=${WAIT_TIMEOUT:-10}
# Client coordinates given to the helpers are those of the layouts; on a
# scaled screen they are multiplied by SCALE.
SCALE=1

# Our own tools need a UTF-8 character type to pass Cyrillic text, whatever
# locale the program is given.
tool() { LC_ALL=C.UTF-8 "$@"; }

if [[ -x /usr/bin/convert ]]; then
    IM_CONVERT=/usr/bin/convert
else
    IM_CONVERT=convert
fi

log() { printf '[%s] %s\n' "$CASE_NAME" "$*" >&2; }

fail() {
    log "FAIL: $*"
    [[ -n "${DISPLAY:-}" ]] && screenshot failure >/dev/null 2>&1
    exit 1
}

# Ends what the case started. A program that ended on its own while the
# case still counted on it is reported, as that is usually why it failed.
cleanup() {
    if [[ -n "$APP_PID" ]] && program_running; then
        kill "$APP_PID" 2>/dev/null || true
        wait "$APP_PID" 2>/dev/null || true
    elif [[ -n "$APP_PID" ]]; then
        local status=0
        wait "$APP_PID" 2>/dev/null || status=$?
        log "the program had ended with status $status; its output:"
        cat "$E2E_WORK/program.log" >&2 || true
    fi
    if [[ -n "$XVFB_PID" ]] && kill -0 "$XVFB_PID" 2>/dev/null; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
    [[ -z "$E2E_WORK" ]] || rm -rf "$E2E_WORK"
}
trap cleanup EXIT
# Reports a command that stopped the script; only from the script's own
# shell, as polled conditions may fail in subshells.
trap 'status=$?; [[ $BASHPID == "$$" ]] && log "FAIL: line $LINENO (${FUNCNAME[*]:-main}): $BASH_COMMAND returned $status"' ERR
trap 'exit 1' INT TERM

# Polls a command every 0.1 s until it succeeds; fails after `timeout` seconds.
wait_until() {
    local timeout=$1 what=$2
    shift 2
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out after ${timeout}s waiting for $what"
        sleep 0.1
    done
}

# --- X server and program ---------------------------------------------------

# Starts Xvfb on a free display with a 24-bit screen; exports DISPLAY.
# Without -noreset the server resets whenever its last client leaves and
# hangs up on a client that connects meanwhile, such as the program.
start_display() {
    local size=${1:-1024x768}
    local numfile="$E2E_WORK/display"
    : >"$numfile"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$numfile" \
        2>"$E2E_WORK/xvfb.log" &
    XVFB_PID=$!
    wait_until 10 "the X server" test -s "$numfile"
    DISPLAY=":$(head -n1 "$numfile")"
    export DISPLAY
}

# A working directory of this run's own under $TMPDIR, holding the pictures
# and an empty result log; removed when the case ends.
prepare_workdir() {
    E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/zachet-e2e-$CASE_NAME-XXXXXX")
    mkdir -p "$E2E_WORK/runtime" "$E2E_SHOTS"
    chmod 700 "$E2E_WORK/runtime"
    cp "$PICTURES_DIR"/*.jpg "$E2E_WORK/"
    : >"$E2E_WORK/rezultat.txt"
}

# Runs the program in the working directory; extra NAME=VALUE arguments are
# added to its environment. Locale overrides of the caller are dropped so
# that LANG alone decides.
start_program() {
    (cd "$E2E_WORK" && exec env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LANGUAGE \
        -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_ENABLE_HIGHDPI_SCALING \
        -u QT_STYLE_OVERRIDE XDG_RUNTIME_DIR="$E2E_WORK/runtime" "$@" \
        "$PROJECT1" >"$E2E_WORK/program.log" 2>&1) &
    APP_PID=$!
}

program_running() {
    local state
    state=$(awk '{print $3}' "/proc/$APP_PID/stat" 2>/dev/null) || return 1
    [[ "$state" != Z ]]
}

# Waits for the program to end and checks its exit status.
expect_exit() {
    local expected=$1 timeout=${2:-5}
    wait_until "$timeout" "the program to end" eval '! program_running'
    local status=0
    wait "$APP_PID" || status=$?
    APP_PID=""
    ((status == expected)) || fail "program exited with status $status, expected $expected"
}

# --- windows -----------------------------------------------------------------

# Prints the id of the mapped window titled exactly `name`.
find_window() { "$XWIN" find "$1" 2>/dev/null | head -n1 | grep .; }

window_shown() { find_window "$1" >/dev/null; }

# Waits for a window titled `name` and prints its id.
wait_window() {
    local name=$1 timeout=${2:-$WAIT_TIMEOUT}
    wait_until "$timeout" "window \"$name\"" window_shown "$name"
    find_window "$name"
}

wait_window_gone() {
    local name=$1 timeout=${2:-$WAIT_TIMEOUT}
    wait_until "$timeout" "window \"$name\" to go" eval "! window_shown '$name'"
}

# Prints "x y width height" of a window on the screen.
window_geometry() {
    tool xwininfo -id "$1" | awk '
        /Absolute upper-left X:/ {x = $NF}
        /Absolute upper-left Y:/ {y = $NF}
        /^ *Width:/ {w = $NF}
        /^ *Height:/ {h = $NF}
        END {print x, y, w, h}'
}

click() {
    local window=$1 x=$2 y=$3
    tool xdotool mousemove --window "$window" $((x * SCALE)) $((y * SCALE)) click 1
}

# Clicks into an entry box, selects all of its text and types over it. The
# text's letters are put on the keyboard map first: keys remapped while
# typing may reach the program after the map changed again.
type_into() {
    local window=$1 x=$2 y=$3 text=$4
    "$XWIN" bind "$text"
    click "$window" "$x" "$y"
    tool xdotool key ctrl+a
    tool xdotool type --delay 20 -- "$text"
}

# Presses a key with the pointer on the window, where the keyboard goes.
press_key() {
    local window=$1 key=$2
    tool xdotool mousemove --window "$window" 5 5 key "$key"
}

# Sends a close request, as the close box in a title bar does.
close_window() { "$XWIN" close "$1"; }

# --- screenshots and pixels ---------------------------------------------------

# Saves the whole screen as PNG for a person to look at; prints its path.
screenshot() {
    local file="$E2E_SHOTS/$CASE_NAME-$1.png"
    tool import -window root "$file" || fail "screenshot $1 failed"
    printf '%s\n' "$file"
}

# Prints "r g b" for each pixel of a rectangle of an image, row by row.
rgb_dump() {
    local file=$1 x=$2 y=$3 w=$4 h=$5
    "$IM_CONVERT" "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:- |
        od -An -v -tu1 -w3
}

# Dumps a rectangle given in the window's client coordinates.
client_rgb_dump() {
    local shot=$1 window=$2 x=$3 y=$4 w=$5 h=$6 wx wy rest
    read -r wx wy rest < <(window_geometry "$window")
    rgb_dump "$shot" $((wx + x * SCALE)) $((wy + y * SCALE)) $((w * SCALE)) $((h * SCALE))
}

# Counts the pixels of a client rectangle that differ from colour "r g b" by
# more than `tolerance` in some channel.
count_unlike() {
    local shot=$1 window=$2 x=$3 y=$4 w=$5 h=$6 colour=$7 tolerance=$8
    client_rgb_dump "$shot" "$window" "$x" "$y" "$w" "$h" | awk -v c="$colour" -v t="$tolerance" '
        BEGIN {split(c, ref, " ")}
        function far(a, b) {return (a > b ? a - b : b - a) > t}
        far($1, ref[1]) || far($2, ref[2]) || far($3, ref[3]) {n++}
        END {print n + 0}'
}

# Counts the strongly red pixels of a client rectangle.
count_red() {
    client_rgb_dump "$@" | awk '$1 >= 160 && $2 <= 90 && $3 <= 90 {n++} END {print n + 0}'
}

# The window's plain background colour, read near its bottom-right corner
# where no control lies in any of the program's windows.
background_of() {
    local shot=$1 window=$2 wx wy w h
    read -r wx wy w h < <(window_geometry "$window")
    rgb_dump "$shot" $((wx + w - 4)) $((wy + h - 4)) 1 1 | awk '{print $1, $2, $3}'
}

# True when a client rectangle holds more than a few pixels unlike the
# window's background, in a fresh screenshot named `label`.
rect_drawn() {
    local window=$1 label=$2 x=$3 y=$4 w=$5 h=$6 shot background
    shot=$(screenshot "$label")
    background=$(background_of "$shot" "$window")
    (($(count_unlike "$shot" "$window" "$x" "$y" "$w" "$h" "$background" 16) > 32))
}

# Compares a client rectangle with a picture file decoded by ImageMagick:
# prints the mean and the largest channel difference. Unscaled screens only.
compare_with_file() {
    local shot=$1 window=$2 x=$3 y=$4 file=$5 w h
    read -r w h < <(identify -format '%w %h\n' "$file")
    paste -d' ' <(client_rgb_dump "$shot" "$window" "$x" "$y" "$w" "$h") \
        <("$IM_CONVERT" "$file" -colorspace sRGB -type TrueColor -depth 8 rgb:- | od -An -v -tu1 -w3) |
        awk '
        function abs(v) {return v < 0 ? -v : v}
        NF == 6 {
            for (i = 1; i <= 3; i++) {
                d = abs($i - $(i + 3)); sum += d; if (d > max) max = d
            }
            n += 3
        }
        NF != 6 {bad = 1}
        END {if (bad || n == 0) print "mismatch", 255; else printf "%.2f %d\n", sum / n, max}'
}

# --- the program's windows ------------------------------------------------------

# The controls' places and the steps through the quiz's windows, shared
# with the Windows programs' tests under wine.
source "$(dirname "${BASH_SOURCE[0]}")/quizkeys.sh"

# True once the error report box has been drawn with its stop icon, the
# only red in the box.
stop_icon_drawn() {
    local report=$1 shot width height
    shot=$(screenshot error-report)
    read -r _ _ width height < <(window_geometry "$report")
    (($(count_red "$shot" "$report" 0 0 "$width" "$height") > 50))
}

# Waits for the error report, checks its stop icon and confirms it.
confirm_error_report() {
    local report
    report=$(wait_window Project1)
    wait_until "$WAIT_TIMEOUT" "the stop icon of the error report" stop_icon_drawn "$report"
    press_key "$report" Return
    wait_window_gone Project1
}

file_size() { stat -c %s "$1" 2>/dev/null || echo 0; }

# --- the results program ----------------------------------------------------------

# Starts zachet-results in the working directory with the given arguments;
# its settings (recent files) and data (entries seen) stay in the working
# directory.
start_results() {
    : "${RESULTS:?}"
    (cd "$E2E_WORK" && exec env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LC_NUMERIC -u LANGUAGE \
        -u QT_STYLE_OVERRIDE -u ZACHET_CLASS_FOLDER XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
        XDG_CONFIG_HOME="$E2E_WORK/config" XDG_DATA_HOME="$E2E_WORK/data" "$RESULTS" "$@" >"$E2E_WORK/program.log" 2>&1) &
    APP_PID=$!
}

results_title() { printf '%s, записей: %s — Результаты тестов' "$1" "$2"; }

# One entry as the quiz writes it: Windows-1251, CR LF.
log_entry() {
    local date=$1 name=$2 age=$3 seconds=$4 percent=$5
    printf '%s\r\nимя - %s возраст %s\r\nвремя прохождения теста %s\r\nрезультат %s%%\r\n\r\n' \
        "$date" "$name" "$age" "$seconds" "$percent" | iconv -f UTF-8 -t CP1251
}

# Exports the table through File > Export to CSV into `file`, typing the name
# into the save dialog.
export_csv() {
    local window=$1 file=$2 dialog
    # A click on the chart first makes the window active, so it takes the
    # shortcut.
    click "$window" 450 450
    press_key "$window" ctrl+e
    dialog=$(wait_window "Экспорт в CSV — Результаты тестов")
    tool xdotool key --window "$dialog" ctrl+a
    tool xdotool type --delay 20 -- "$file"
    tool xdotool key Return
    wait_until "$WAIT_TIMEOUT" "the exported file" test -s "$file"
    wait_window_gone "Экспорт в CSV — Результаты тестов"
}

# Compares a file with the expected text (UTF-8 with a byte order mark).
expect_csv() {
    local file=$1 expected=$2
    if ! cmp -s "$file" <(printf '\xEF\xBB\xBF%s' "$expected"); then
        log "expected:"; printf '%s' "$expected" | od -c | head -20 >&2
        log "got:"; od -c "$file" | head -20 >&2
        fail "$file differs"
    fi
}

# A class folder's CSV against `expected`, where each «Сдано» cell (the time
# the entry was handed in, which the test cannot know ahead: a date and a
# time to the second) stands as "<сдано>".
expect_class_csv() {
    local file=$1 expected=$2
    sed -E 's/;[0-9]{2}\.[0-9]{2}\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2};/;<сдано>;/' "$file" >"$file.blanked"
    expect_csv "$file.blanked" "$expected"
}

# --- teacher's tests ------------------------------------------------------------

# Runs the program with the options before "--" in the working directory,
# the NAME=VALUE arguments after it added to its environment.
start_with_options() {
    local options=()
    while (($#)) && [[ $1 != -- ]]; do
        options+=("$1")
        shift
    done
    (($#)) && shift
    (cd "$E2E_WORK" && exec env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LANGUAGE \
        -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_ENABLE_HIGHDPI_SCALING \
        -u QT_STYLE_OVERRIDE XDG_RUNTIME_DIR="$E2E_WORK/runtime" "$@" \
        "$PROJECT1" "${options[@]}" >>"$E2E_WORK/program.log" 2>&1) &
    APP_PID=$!
}

# "--test FILE", as the launcher passes it once it has made FILE absolute;
# extra NAME=VALUE arguments are added to the environment.
start_teacher_test() {
    local file=$1
    shift
    start_with_options --test "$file" -- "$@"
}

# Presses keys one after another with the pointer on the window, which is
# given the keyboard first: without a window manager no window is active
# otherwise, and the arrows in a group of radio buttons then do nothing.
keys() {
    local window=$1 key
    shift
    tool xdotool windowfocus --sync "$window"
    for key in "$@"; do
        press_key "$window" "$key"
    done
}

# Types text where the keyboard is, the window's letters put on the map first.
type_text() {
    local window=$1 text=$2
    "$XWIN" bind "$text"
    tool xdotool windowfocus --sync "$window" mousemove --window "$window" 5 5
    tool xdotool type --delay 20 -- "$text"
}

# Fills in the start window of a teacher's test titled `title` and starts it.
enter_pupil() {
    local title=$1 name=$2 age=$3 start
    start=$(wait_window "$title")
    type_text "$start" "$name"
    keys "$start" Tab
    type_text "$start" "$age"
    keys "$start" Return
    wait_window_gone "$title"
}

# --- the test editor ------------------------------------------------------------

# Runs the test editor in the working directory with its data (the
# autosave) there too; NAME=VALUE arguments before "--" go into its
# environment, the rest are its own.
start_editor() {
    : "${EDITOR_PROGRAM:?}"
    local environment=()
    while (($#)) && [[ $1 == *=* ]]; do
        environment+=("$1")
        shift
    done
    [[ ${1:-} == -- ]] && shift
    (cd "$E2E_WORK" && exec env -u LC_ALL -u LC_TIME -u LC_CTYPE -u LANGUAGE \
        -u QT_STYLE_OVERRIDE -u ZACHET_CLASS_FOLDER XDG_RUNTIME_DIR="$E2E_WORK/runtime" \
        XDG_CONFIG_HOME="$E2E_WORK/config" XDG_DATA_HOME="$E2E_WORK/data" "${environment[@]}" \
        "$EDITOR_PROGRAM" "$@" >>"$E2E_WORK/program.log" 2>&1) &
    APP_PID=$!
}

editor_title() { printf '%s — Зачёт: редактор тестов' "$1"; }
