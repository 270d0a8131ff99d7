#!/usr/bin/env bash
# Builds the benchmark programs (preset "ci") and runs them all, then prints
# the figures as markdown tables for the README.
#   RUNS            start-ups per program and platform, and repetitions of
#                   each benchmark (default 15)
#   CALLGRIND_RUNS  start-ups per program under callgrind, counting
#                   instructions (default 3; 0 skips them; needs valgrind)
#   SAVES           saves (and deliveries) per measurement of the saving figures
#                   (default 400)
#   JOBS            build jobs (default 2)
# Start-up is also measured under X11 when Xvfb is installed; a private Xvfb
# with a black root is started for it and stopped at the end.
set -euo pipefail

RUNS=${RUNS:-15}
CALLGRIND_RUNS=${CALLGRIND_RUNS:-3}
SAVES=${SAVES:-400}
JOBS=${JOBS:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/ci/bench
work=$(mktemp -d)
xvfb_pid=

cleanup() {
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

build() {
    cmake --preset ci >"$work/configure.log" || { cat "$work/configure.log"; exit 1; }
    cmake --build --preset ci -j "$JOBS" --target startup plain_forms bare_window bare_text_window Project1 testrun_window bench_form3 peak_memory picture_decode save_throughput results_open classfolder_open question_view import_moodle test_open_save zachet-editor records_memory collect_throughput editor_save log_reader zachet-results \
        >"$work/build.log" || { tail -40 "$work/build.log"; exit 1; }
}

# Starts Xvfb on the first free display and sets `display` to ":N"; leaves it
# empty when Xvfb is missing or does not come up.
display=
start_xvfb() {
    command -v Xvfb >/dev/null || return 0
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -noreset -nolisten tcp \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        if [[ -s $work/display ]]; then
            display=":$(head -n1 "$work/display")"
            return 0
        fi
        sleep 0.1
    done
}

# Value of `key` in the line of `file` that starts with `prefix`.
field() {
    local file=$1 prefix=$2 key=$3
    grep -- "^$prefix" "$file" | head -n1 | tr ' ' '\n' | sed -n "s/^$key=//p"
}

# Median of a Google Benchmark aggregate, in milliseconds.
median_ms() {
    awk -v name="$2/real_time_median" '
        $1 == name {
            scale = ($3 == "ns") ? 1e-6 : ($3 == "us") ? 1e-3 : ($3 == "s") ? 1e3 : 1
            printf "%.4g", $2 * scale
        }' "$1"
}

mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
signed_mib() { awk -v k="$1" 'BEGIN { printf "%+.1f MiB", k / 1024 }'; }
frame_share() { awk -v ms="$1" 'BEGIN { printf "%.1f%% of a 60 Hz frame (16.7 ms)", ms / (1000 / 60) * 100 }'; }

# Whether Qt programs find a session bus; without one each of them tries to
# start one through dbus-launch, which then counts in its start-up.
dbus_state() {
    if [[ -n ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
        echo "present (DBUS_SESSION_BUS_ADDRESS is set)"
    elif command -v dbus-launch >/dev/null; then
        echo "absent; dbus-launch is installed, so every Qt program starts one"
    else
        echo "absent, and dbus-launch is not installed"
    fi
}

# "median<unit> (q1–q3)" of `key` in the line of `file` that starts with `prefix`.
spread() {
    local file=$1 prefix=$2 key=$3 unit=${4:-}
    printf '%s%s (%s–%s)' "$(field "$file" "$prefix" "$key")" "$unit" \
        "$(field "$file" "$prefix" "${key}_q1")" "$(field "$file" "$prefix" "${key}_q3")"
}

yardstick_name() {
    case $1 in
        plain_forms) echo "plain Qt program, same three windows" ;;
        bare_window) echo "bare window, empty" ;;
        bare_text_window) echo "bare window, one line of text" ;;
    esac
}

# One figure of start-up on one platform against each yardstick.
startup_rows() {
    local file=$1 platform=$2 key=$3 label=$4 unit=$5
    local quiz="startup platform=$platform program=Project1 " yardstick
    grep -q -- "^$quiz" "$file" || return 0
    for yardstick in plain_forms bare_window bare_text_window; do
        local bare="startup platform=$platform program=$yardstick "
        local against="startup platform=$platform against=$yardstick "
        printf '| %s | %s | %s | %s | ×%s |\n' "$label" "$(yardstick_name $yardstick)" \
            "$(spread "$file" "$quiz" "$key" "$unit")" "$(spread "$file" "$bare" "$key" "$unit")" \
            "$(spread "$file" "$against" "${key}_ratio")"
    done
}

memory_rows() {
    local file=$1 quiz="startup platform=xcb program=Project1 " yardstick
    grep -q -- "^$quiz" "$file" || return 0
    for yardstick in plain_forms bare_window; do
        printf '| Peak memory at first paint, xcb | %s | %s | %s | %s |\n' "$(yardstick_name $yardstick)" \
            "$(mib "$(field "$file" "$quiz" peak_rss_kib)")" \
            "$(mib "$(field "$file" "startup platform=xcb program=$yardstick " peak_rss_kib)")" \
            "$(signed_mib "$(field "$file" "startup platform=xcb against=$yardstick " peak_rss_difference_kib)")"
    done
}

startup_table() {
    local file=$work/startup.txt
    echo "| Start-up to first paint | Yardstick | Quiz | Yardstick | Quiz ÷ yardstick |"
    echo "|---|---|---|---|---|"
    startup_rows "$file" xcb wall_ms "Wall time, xcb" " ms"
    startup_rows "$file" xcb cpu_ms "CPU time, xcb" " ms"
    startup_rows "$file" offscreen wall_ms "Wall time, offscreen" " ms"
    startup_rows "$file" offscreen cpu_ms "CPU time, offscreen" " ms"
    startup_rows "$file" callgrind_xcb instructions "Instructions, xcb (callgrind)" ""
    startup_rows "$file" callgrind instructions "Instructions, offscreen (callgrind)" ""
    memory_rows "$file"
}

other_table() {
    local quiz_hwm plain_hwm bare_hwm present header
    quiz_hwm=$(field "$work/memory.txt" "peak_memory program=quiz " vmhwm_kib)
    plain_hwm=$(field "$work/memory.txt" "peak_memory program=plain_forms " vmhwm_kib)
    bare_hwm=$(field "$work/memory.txt" "peak_memory program=bare_window " vmhwm_kib)
    present=$(median_ms "$work/form3.txt" BM_PresentPictureQuestion)
    header=$(median_ms "$work/form3.txt" BM_LoadPictureHeader)
    echo "| Figure | Quiz | Yardstick | Comparison |"
    echo "|---|---|---|---|"
    printf '| Peak memory after all nine tests, offscreen, against the plain Qt program showing its three windows in turn (no pictures) | %s | %s | %s |\n' \
        "$(mib "$quiz_hwm")" "$(mib "$plain_hwm")" "$(signed_mib $((quiz_hwm - plain_hwm)))"
    printf '| Peak memory after all nine tests, offscreen, against the empty bare window | %s | %s | %s (target: at most +10 MiB) |\n' \
        "$(mib "$quiz_hwm")" "$(mib "$bare_hwm")" "$(signed_mib $((quiz_hwm - bare_hwm)))"
    printf '| Presenting a question with three answer pictures, first paint included (median of %s) | %s ms | – | %s |\n' \
        "$RUNS" "$present" "$(frame_share "$present")"
    printf '| Loading one picture header (median of %s) | %s ms | – | %s |\n' \
        "$RUNS" "$header" "$(frame_share "$header")"
    picture_rows "$work/decode.txt"
    local results
    for results in "$work"/results-*.txt; do results_row "$results"; done
    for results in "$work"/logreader-*.txt; do log_reader_row "$results"; done
    classfolder_row "$work/classfolder.txt"
    records_rows "$work/records.txt"
    question_stop_row "$work/questions.txt"
    import_row "$work/import.txt"
    open_save_rows "$work/opensave.txt"
    editor_row "$work/editor.txt"
}

# The test editor saving a large test off its window's thread, against the
# same save on that thread; opening it, against reading the file alone.
editor_row() {
    local file=$1 about="editor_save questions" ours="editor_save save program=zachet-editor "
    local direct="editor_save save on_window_thread " open="editor_save open program=zachet-editor "
    printf '| zachet-editor saving a test of %s questions with %s pictures (%s bytes), median of %s (CPU): the window thread busy at most (median) | %s ms (%s ms); %s ms (%s ms) at most at once, peak memory %s (first round) | the same save on the window thread: %s ms (%s ms) | window stop ×%s shorter |\n' \
        "$(field "$file" "$about" questions)" "$(field "$file" "$about" pictures)" \
        "$(field "$file" "$about" bytes)" "$(field "$file" "$about" runs)" \
        "$(field "$file" "$ours" median_ms)" "$(field "$file" "$ours" median_cpu_ms)" \
        "$(field "$file" "$ours" longest_busy_ms)" "$(field "$file" "$ours" median_busy_ms)" \
        "$(mib "$(field "$file" "$ours" first_peak_rss_kib)")" \
        "$(field "$file" "$direct" median_ms)" "$(field "$file" "$direct" median_cpu_ms)" \
        "$(awk -v a="$(field "$file" "$direct" median_ms)" -v b="$(field "$file" "$ours" median_busy_ms)" 'BEGIN { printf "%.0f", a / (b > 0 ? b : 1) }')"
    printf '| zachet-editor opening that test into its window, median of %s (CPU) | %s ms (%s ms) | ReadTestFile alone: %s ms | ×%s |\n' \
        "$(field "$file" "$about" runs)" "$(field "$file" "$open" median_ms)" \
        "$(field "$file" "$open" median_cpu_ms)" "$(field "$file" "editor_save read " median_ms)" \
        "$(field "$file" "editor_save open against=ReadTestFile " ratio_median)"
}

# zachet-results --summary over a log whose records file is 64 MiB of junk,
# against the same log with no records file.
records_rows() {
    local file=$1 about="records_memory entries" kind
    local bare="records_memory program=zachet-results records=none "
    for kind in empty_lines junk_lines one_line_without_end; do
        local ours="records_memory program=zachet-results records=$kind "
        local wc="records_memory program=wc records=$kind "
        printf '| zachet-results --summary of a log of %s entries beside a rezultat-hod.jsonl of %s bytes of %s, peak memory (wall time), median of %s | %s (%s ms) | the same log without the file: %s (%s ms); wc -l of the file: %s ms | %s (target: under 100 MB in all) |\n' \
            "$(field "$file" "$about" entries)" "$(field "$file" "$about" junk_bytes)" "${kind//_/ }" \
            "$(field "$file" "$about" runs)" \
            "$(mib "$(field "$file" "$ours" peak_rss_kib)")" "$(field "$file" "$ours" median_ms)" \
            "$(mib "$(field "$file" "$bare" peak_rss_kib)")" "$(field "$file" "$bare" median_ms)" \
            "$(field "$file" "$wc" median_ms)" \
            "$(signed_mib $(( $(field "$file" "$ours" peak_rss_kib) - $(field "$file" "$bare" peak_rss_kib) )))"
    done
}

# zachet-results --summary of a log from outside, start-up taken out,
# against iconv converting the log.
log_reader_row() {
    local file=$1 about="log_reader entries" ours="log_reader program=zachet-results "
    local start="log_reader program=start-up " iconv="log_reader program=iconv "
    local against="log_reader against=iconv "
    printf '| Log reader from outside, %s: zachet-results --summary of %s entries less its start-up, CPU, median of %s | %s ms (whole %s ms, start-up %s ms) | iconv CP1251 to UTF-8 of the log: %s ms | CPU ×%s, spread ×%s–×%s (target: within ×3) |\n' \
        "$(field "$file" "$about" locale)" "$(field "$file" "$about" entries)" "$(field "$file" "$about" runs)" \
        "$(field "$file" "$against" reading_cpu_median_ms)" "$(field "$file" "$ours" median_cpu_ms)" \
        "$(field "$file" "$start" median_cpu_ms)" "$(field "$file" "$iconv" median_cpu_ms)" \
        "$(field "$file" "$against" cpu_ratio_median)" "$(field "$file" "$against" cpu_ratio_min)" \
        "$(field "$file" "$against" cpu_ratio_max)"
}

# The window thread's longest stop while the question view of 100,000
# records is opened, against the same figures worked out on it.
question_stop_row() {
    local file=$1 ours="question_view_stop program=zachet-results "
    local yardstick="question_view_stop program=on_window_thread " about="question_view entries"
    printf '| Question view over %s records: the window thread'"'"'s longest stop while it opens and counts, median of %s (worst) | %s ms (%s ms) | the same figures on the window thread: %s ms (%s ms) | target: under 100 ms |\n' \
        "$(field "$file" "$about" records)" "$(field "$file" "$about" runs)" \
        "$(field "$file" "$ours" longest_stop_median_ms)" "$(field "$file" "$ours" longest_stop_max_ms)" \
        "$(field "$file" "$yardstick" longest_stop_median_ms)" "$(field "$file" "$yardstick" longest_stop_max_ms)"
}

# The costliest allowed pictures, a refusal, and the phone photograph against
# djpeg at the same scale.
picture_rows() {
    local decode=$1 picture line
    for picture in largest_sequential largest_sequential_arithmetic largest_progressive \
        largest_progressive_arithmetic most_walks; do
        line="picture_decode case=worst picture=$picture "
        printf '| Decoding the costliest allowed picture "%s" (%s × %s, %s bytes) at 1/8, to %s × %s, CPU, median of %s (longest) | %s ms (%s ms) | – | peak memory %s, of it the decode %s |\n' \
            "$picture" "$(field "$decode" "$line" picture_width)" "$(field "$decode" "$line" picture_height)" \
            "$(field "$decode" "$line" file_bytes)" "$(field "$decode" "$line" width)" \
            "$(field "$decode" "$line" height)" "$(field "$decode" "$line" rounds)" \
            "$(field "$decode" "$line" cpu_ms)" "$(field "$decode" "$line" cpu_max_ms)" \
            "$(mib "$(field "$decode" "$line" peak_rss_kib)")" \
            "$(mib $(( $(field "$decode" "$line" peak_rss_kib) - $(field "$decode" "$line" rss_before_kib) )))"
    done
    line="picture_decode case=worst picture=phone scale=8/8 "
    printf '| Refusing the phone photograph (4000 × 3000, %s bytes) at full size, over the memory cap, CPU | %s ms | – | refused: %s |\n' \
        "$(field "$decode" "$line" file_bytes)" "$(field "$decode" "$line" cpu_ms)" "$(field "$decode" "$line" refused)"
    line="picture_decode case=worst picture=phone_window "
    printf '| Showing the phone photograph at its own size in a 640 × 480 window (the part shown), CPU | %s ms | – | peak memory %s |\n' \
        "$(field "$decode" "$line" cpu_ms)" "$(mib "$(field "$decode" "$line" peak_rss_kib)")"
    printf '| Peak memory, three largest allowed progressive pictures shown on one window | %s | – | – |\n' \
        "$(mib "$(field "$decode" "picture_decode case=three " peak_rss_kib)")"
    local ratio
    for ratio in 1/8 2/8; do
        line="picture_decode case=ratio picture=phone scale=$ratio "
        printf '| Decoding the phone photograph at %s, CPU (median of %s interleaved pairs) | %s ms | djpeg -scale %s: %s ms | ×%s (%s to %s) |\n' \
            "$ratio" "$(field "$decode" "$line" runs)" "$(field "$decode" "$line" ours_median_ms)" "$ratio" \
            "$(field "$decode" "$line" djpeg_median_ms)" "$(field "$decode" "$line" ratio_median)" \
            "$(field "$decode" "$line" ratio_min)" "$(field "$decode" "$line" ratio_max)"
    done
}

# zachet-results opening a log, against iconv converting what it shows.
results_row() {
    local file=$1 ours="results_open program=zachet-results " iconv="results_open program=iconv "
    local against="results_open against=iconv " about="results_open entries"
    printf '| Results window, %s: opening a log of %s entries (%s bytes; shown: %s entries, %s bytes) into the table, median of %s (CPU) | %s ms (%s ms) | iconv CP1251 to UTF-8 of the part shown: %s ms (%s ms) | ×%s, spread ×%s–×%s, CPU ×%s (target: within ×3) |\n' \
        "$(field "$file" "$about" locale)" "$(field "$file" "$about" entries)" "$(field "$file" "$about" bytes)" \
        "$(field "$file" "$about" shown_entries)" "$(field "$file" "$about" shown_bytes)" "$(field "$file" "$about" runs)" \
        "$(field "$file" "$ours" median_ms)" "$(field "$file" "$ours" median_cpu_ms)" \
        "$(field "$file" "$iconv" median_ms)" "$(field "$file" "$iconv" median_cpu_ms)" \
        "$(field "$file" "$against" ratio_median)" "$(field "$file" "$against" ratio_min)" \
        "$(field "$file" "$against" ratio_max)" "$(field "$file" "$against" cpu_ratio_median)"
}

# zachet-results opening a class folder, against cat reading its files, and
# one more delivery until its row shows.
classfolder_row() {
    local file=$1 about="classfolder_open entries" ours="classfolder_open program=zachet-results "
    local cat="classfolder_open program=cat " against="classfolder_open against=cat "
    local delivery="classfolder_open delivery "
    printf '| Results window: opening a class folder of %s entries into the table, median of %s (CPU) | %s ms (%s ms), peak memory %s | cat of the same files: %s ms (%s ms) | ×%s, spread ×%s–×%s, CPU ×%s |\n' \
        "$(field "$file" "$about" entries)" "$(field "$file" "$about" runs)" \
        "$(field "$file" "$ours" median_ms)" "$(field "$file" "$ours" median_cpu_ms)" \
        "$(mib "$(field "$file" "$ours" peak_rss_kib)")" \
        "$(field "$file" "$cat" median_ms)" "$(field "$file" "$cat" median_cpu_ms)" \
        "$(field "$file" "$against" ratio_median)" "$(field "$file" "$against" ratio_min)" \
        "$(field "$file" "$against" ratio_max)" "$(field "$file" "$against" cpu_ratio_median)"
    printf '| Results window: one more delivery into that folder until its row shows, median of %s (longest) | %s ms (%s ms) | – | the longest the window thread was busy at once: %s ms |\n' \
        "$(field "$file" "$delivery" runs)" "$(field "$file" "$delivery" median_ms)" "$(field "$file" "$delivery" max_ms)" \
        "$(field "$file" "$delivery" longest_busy_ms)"
    local sort="classfolder_open sort "
    printf '| Results window: sorting those rows at a header click until they show so, by name (by score; by name the other way), median of %s | %s ms (%s ms; %s ms) | – | the longest the window thread was busy at once: %s ms |\n' \
        "$(field "$file" "${sort}runs=" runs)" "$(field "$file" "${sort}by_name " median_ms)" \
        "$(field "$file" "${sort}by_score " median_ms)" "$(field "$file" "${sort}by_name_reversed " median_ms)" \
        "$(field "$file" "${sort}runs=" longest_busy_ms)"
}

# The collector: deliveries a second in a burst against a bare safe copy,
# and link-to-journal times at a steady rate.
collect_table() {
    local file=$1 about="collect_throughput files" ours="collect_throughput program=zachet-collect "
    local copy="collect_throughput program=copy " against="collect_throughput against=copy "
    local latency="collect_latency "
    echo "| The collector on the local disk | Measured | Yardstick | Collector ÷ yardstick |"
    echo "|---|---|---|---|"
    printf '| %s deliveries linked into new/ at once until all are journalled, median of %s (min–max; CPU) | %s/s (%s–%s; %s ms) | a bare safe copy of the same files (read, write, fsync, rename, remove): %s/s (%s–%s; %s ms) | ×%s, spread ×%s–×%s, CPU ×%s |\n' \
        "$(field "$file" "$about" files)" "$(field "$file" "$about" runs)" \
        "$(field "$file" "$ours" median_per_s)" "$(field "$file" "$ours" min_per_s)" \
        "$(field "$file" "$ours" max_per_s)" "$(field "$file" "$ours" median_cpu_ms)" \
        "$(field "$file" "$copy" median_per_s)" "$(field "$file" "$copy" min_per_s)" \
        "$(field "$file" "$copy" max_per_s)" "$(field "$file" "$copy" median_cpu_ms)" \
        "$(field "$file" "$against" ratio_median)" "$(field "$file" "$against" ratio_min)" \
        "$(field "$file" "$against" ratio_max)" "$(field "$file" "$against" cpu_ratio_median)"
    printf '| From link() into new/ to the journal line, %s deliveries at %s a second: p50 / p99 / longest | %s / %s / %s ms | – | – |\n' \
        "$(field "$file" "$latency" files)" "$(field "$file" "$latency" rate_per_s)" \
        "$(field "$file" "$latency" p50_ms)" "$(field "$file" "$latency" p99_ms)" "$(field "$file" "$latency" max_ms)"
}

# zachet-editor importing a Moodle XML bank, against xmllint reading it.
import_row() {
    local file=$1 about="import_moodle questions" ours="import_moodle program=zachet-editor "
    local xmllint="import_moodle program=xmllint " against="import_moodle against=xmllint "
    printf '| zachet-editor importing a Moodle XML of %s questions with %s pictures (%s bytes, of it %s bytes of pictures before base64) into a test file (%s bytes), median of %s (CPU) | %s ms (%s ms), peak memory %s | xmllint --stream --noout of the same file: %s ms (%s ms), peak memory %s | ×%s, spread ×%s–×%s, CPU ×%s |\n' \
        "$(field "$file" "$about" questions)" "$(field "$file" "$about" pictures)" \
        "$(field "$file" "$about" bytes)" "$(field "$file" "$about" picture_bytes)" \
        "$(field "$file" "$about" output_bytes)" "$(field "$file" "$about" runs)" \
        "$(field "$file" "$ours" median_ms)" "$(field "$file" "$ours" median_cpu_ms)" \
        "$(mib "$(field "$file" "$ours" peak_rss_kib)")" \
        "$(field "$file" "$xmllint" median_ms)" "$(field "$file" "$xmllint" median_cpu_ms)" \
        "$(mib "$(field "$file" "$xmllint" peak_rss_kib)")" \
        "$(field "$file" "$against" ratio_median)" "$(field "$file" "$against" ratio_min)" \
        "$(field "$file" "$against" ratio_max)" "$(field "$file" "$against" cpu_ratio_median)"
}

# Opening and saving a test file, against unzip and zip with sync on the same container.
open_save_rows() {
    local file=$1 about="test_open_save questions" step tool
    for step in open save; do
        tool=$([[ $step == open ]] && echo unzip || echo zip+sync)
        printf '| %s a test file of %s questions with %s pictures (%s bytes, of it %s bytes of pictures) through %s, median of %s (CPU) | %s ms (%s ms), peak memory +%s | %s: %s ms (%s ms), peak memory %s | ×%s, spread ×%s–×%s, CPU ×%s |\n' \
            "$([[ $step == open ]] && echo Opening || echo Saving)" \
            "$(field "$file" "$about" questions)" "$(field "$file" "$about" pictures)" \
            "$(field "$file" "$about" file_bytes)" "$(field "$file" "$about" picture_bytes)" \
            "$([[ $step == open ]] && echo ReadTestFile || echo WriteTestFile)" "$(field "$file" "$about" runs)" \
            "$(field "$file" "test_open_save program=$step " median_ms)" \
            "$(field "$file" "test_open_save program=$step " median_cpu_ms)" \
            "$(mib "$(field "$file" "test_open_save program=$step " peak_rss_kib)")" \
            "$([[ $step == open ]] && echo 'unzip -p into /dev/null' || echo 'zip of the unpacked members, then sync of the file and its folder')" \
            "$(field "$file" "test_open_save program=$tool " median_ms)" \
            "$(field "$file" "test_open_save program=$tool " median_cpu_ms)" \
            "$(mib "$(field "$file" "test_open_save program=$tool " peak_rss_kib)")" \
            "$(field "$file" "test_open_save against=$tool " ratio_median)" \
            "$(field "$file" "test_open_save against=$tool " ratio_min)" \
            "$(field "$file" "test_open_save against=$tool " ratio_max)" \
            "$(field "$file" "test_open_save against=$tool " cpu_ratio_median)"
    done
}

# The run window of a teacher's test of 1,000 questions starting, against
# the quiz's own start and its plain Qt yardstick, in the same rounds.
teacher_test_table() {
    local file=$work/teacher.txt platform key label yardstick
    echo "| Start-up to first paint, teacher's test of 1,000 questions | Against | Run window | Against | Run window ÷ against |"
    echo "|---|---|---|---|---|"
    for platform in xcb offscreen; do
        local ours="startup platform=$platform program=testrun_window "
        grep -q -- "^$ours" "$file" || continue
        for key in wall_ms cpu_ms; do
            label="$([[ $key == wall_ms ]] && echo Wall || echo CPU) time, $platform"
            for yardstick in Project1 plain_forms; do
                printf '| %s | %s | %s | %s | ×%s |\n' "$label" \
                    "$([[ $yardstick == Project1 ]] && echo "the quiz's start (welcome window)" || yardstick_name plain_forms)" \
                    "$(spread "$file" "$ours" "$key" " ms")" \
                    "$(spread "$file" "startup platform=$platform program=$yardstick " "$key" " ms")" \
                    "$(spread "$file" "startup platform=$platform against=$yardstick " "${key}_ratio")"
            done
        done
    done
}

# Saves per second with the lock against the appends without it, and
# deliveries per second into a class folder.
saving_table() {
    local file=$1 n
    echo "| Programs saving at once | Saves/s with the lock (min–max) | Without the lock (min–max) | Without ÷ with (min–max) | CPU ms with / without |"
    echo "|---|---|---|---|---|"
    for n in 1 4 16; do
        local line="saves processes=$n "
        printf '| %s | %s (%s–%s) | %s (%s–%s) | ×%s (%s–%s) | %s / %s |\n' "$n" \
            "$(field "$file" "$line" locked_per_s)" "$(field "$file" "$line" locked_min)" "$(field "$file" "$line" locked_max)" \
            "$(field "$file" "$line" unlocked_per_s)" "$(field "$file" "$line" unlocked_min)" "$(field "$file" "$line" unlocked_max)" \
            "$(field "$file" "$line" ratio_median)" "$(field "$file" "$line" ratio_min)" "$(field "$file" "$line" ratio_max)" \
            "$(field "$file" "$line" cpu_ms_locked)" "$(field "$file" "$line" cpu_ms_unlocked)"
    done
    echo
    echo "| Programs delivering at once | Deliveries/s into a class folder (min–max) |"
    echo "|---|---|"
    for n in 1 4 16; do
        local line="deliveries processes=$n "
        printf '| %s | %s (%s–%s) |\n' "$n" "$(field "$file" "$line" per_s)" \
            "$(field "$file" "$line" per_s_min)" "$(field "$file" "$line" per_s_max)"
    done
    echo
    echo "| 32 programs × 200 saves into one log at once | Refused as busy (all rounds) | Saves/s | Time per save, refusals included: p50 / p99 (worst round's p99) / longest |"
    echo "|---|---|---|---|"
    local lock
    for lock in queued polled; do
        local line="crowd lock=$lock "
        printf '| %s | %s | %s | %s / %s (%s) / %s ms |\n' \
            "$([[ $lock == queued ]] && echo "waiting in the lock's queue (the program)" || echo "polling with a pause of 1 to 50 ms (yardstick)")" \
            "$(field "$file" "$line" busy)" "$(field "$file" "$line" per_s)" \
            "$(field "$file" "$line" wait_p50_ms)" "$(field "$file" "$line" wait_p99_ms)" \
            "$(field "$file" "$line" wait_p99_max_ms)" "$(field "$file" "$line" wait_max_ms)"
    done
}

cd "$root"
build
start_xvfb
echo "== start-up (Xvfb: ${display:-none})"
startup_args=(--runs "$RUNS" --callgrind-runs "$CALLGRIND_RUNS")
if [[ -n $display ]]; then
    DISPLAY=$display "$bin/startup" "${startup_args[@]}" | tee "$work/startup.txt"
else
    env -u DISPLAY "$bin/startup" "${startup_args[@]}" | tee "$work/startup.txt"
fi
echo "== the run window of a teacher's test of 1,000 questions, against the quiz's start"
"$bin/testrun_window" --make "$work/teacher.ztest"
if [[ -n $display ]]; then
    DISPLAY=$display "$bin/startup" --runs "$RUNS" --teacher-test "$work/teacher.ztest" | tee "$work/teacher.txt"
else
    env -u DISPLAY "$bin/startup" --runs "$RUNS" --teacher-test "$work/teacher.ztest" | tee "$work/teacher.txt"
fi
echo "== presenting a question, loading a picture header"
"$bin/bench_form3" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true \
    --benchmark_color=false 2>"$work/form3.log" | tee "$work/form3.txt" || { cat "$work/form3.log"; exit 1; }
echo "== peak memory after all nine tests"
for mode in quiz plain bare; do
    "$bin/peak_memory" "$mode" 2>"$work/memory-$mode.log" | tee -a "$work/memory.txt" \
        || { cat "$work/memory-$mode.log"; exit 1; }
done
echo "== decoding pictures"
bash "$root/bench/picture_decode.sh" "$bin/picture_decode" "$work" "$RUNS" | tee -a "$work/decode.txt"
echo "== saves and class folder deliveries ($SAVES per measurement, $RUNS rounds)"
"$bin/save_throughput" --runs "$RUNS" --saves "$SAVES" | tee "$work/saving.txt"
echo "== the collector taking deliveries over, against a bare safe copy ($RUNS rounds)"
"$bin/collect_throughput" --runs "$RUNS" 2>"$work/collect.log" | tee "$work/collect.txt" ||
    { cat "$work/collect.log"; exit 1; }
echo "== opening a log in the results window, against iconv, under two locales"
for case in ru_RU.UTF-8:100000 C.UTF-8:100000 ru_RU.UTF-8:1000000 C.UTF-8:1000000; do
    locale=${case%%:*} entries=${case##*:}
    LC_ALL=$locale XDG_CONFIG_HOME="$work/config" "$bin/results_open" --runs "$RUNS" --entries "$entries" \
        2>"$work/results.log" | tee "$work/results-$entries-$locale.txt" || { cat "$work/results.log"; exit 1; }
done
echo "== the log reader from outside (zachet-results --summary), against iconv, under two locales"
for locale in ru_RU.UTF-8 C.UTF-8; do
    LC_ALL=$locale XDG_CONFIG_HOME="$work/config" "$bin/log_reader" "$root/build/ci/src/results/zachet-results" --runs "$RUNS" \
        2>"$work/logreader.log" | tee "$work/logreader-$locale.txt" || { cat "$work/logreader.log"; exit 1; }
done
echo "== opening a class folder of 100,000 entries in the results window, against cat"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$bin/classfolder_open" --runs "$RUNS" \
    2>"$work/classfolder.log" | tee "$work/classfolder.txt" || { cat "$work/classfolder.log"; exit 1; }
echo "== the question view over 100,000 entries with run records, against cat"
XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" "$bin/question_view" --runs "$RUNS" \
    2>"$work/questions.log" | tee "$work/questions.txt" || { cat "$work/questions.log"; exit 1; }
echo "== zachet-results --summary beside 64 MiB of junk run records, against none"
"$bin/records_memory" --runs "$RUNS" 2>"$work/records.log" | tee "$work/records.txt" \
    || { cat "$work/records.log"; exit 1; }
echo "== importing a Moodle XML of 10,000 questions with 1,000 pictures, against xmllint"
LC_ALL=ru_RU.UTF-8 "$bin/import_moodle" --runs "$RUNS" \
    2>"$work/import.log" | tee "$work/import.txt" || { cat "$work/import.log"; exit 1; }
echo "== opening and saving a test of 1,000 questions with 200 pictures, against unzip and zip"
"$bin/test_open_save" --runs "$RUNS" 2>"$work/opensave.log" | tee "$work/opensave.txt" \
    || { cat "$work/opensave.log"; exit 1; }
echo "== the test editor saving a test of 1,000 questions with 200 pictures"
QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data" "$bin/editor_save" --runs "$RUNS" \
    2>"$work/editor.log" | tee "$work/editor.txt" || { cat "$work/editor.log"; exit 1; }
grep -h "stand-in" "$work"/*.log || true
echo
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo "D-Bus session bus: $(dbus_state)."
echo "Start-up: medians of $RUNS interleaved rounds ($CALLGRIND_RUNS under callgrind), interquartile range in"
echo "brackets; a ratio is the quiz's figure divided by the yardstick's in the same round."
echo
startup_table
echo
teacher_test_table
echo
other_table
echo
saving_table "$work/saving.txt"
echo
collect_table "$work/collect.txt"
