#!/usr/bin/env bash
# Builds the benchmark programs (preset "ci") and runs them all, then prints
# the figures as a markdown table for the README.
#   RUNS    start-ups per program and platform, and repetitions of each
#           benchmark (default 15)
#   JOBS    build jobs (default 2)
# Start-up is also measured under X11 when Xvfb is installed; a private Xvfb
# with a black root is started for it and stopped at the end.
set -euo pipefail

RUNS=${RUNS:-15}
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
    cmake --build --preset ci -j "$JOBS" --target startup bare_window bare_text_window Project1 bench_form3 peak_memory results_open \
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

# Start-up time or peak memory at first paint, against one of the bare windows.
startup_row() {
    local file=$1 platform=$2 yardstick=$3 key=$4 label=$5
    local quiz="startup platform=$platform program=Project1 " bare="startup platform=$platform program=$yardstick "
    local against="startup platform=$platform against=$yardstick "
    grep -q -- "^$quiz" "$file" || return 0
    if [[ $key == time ]]; then
        printf '| %s | %s ms (min %s) | %s ms (min %s) | ×%s |\n' "$label" \
            "$(field "$file" "$quiz" median_ms)" "$(field "$file" "$quiz" min_ms)" \
            "$(field "$file" "$bare" median_ms)" "$(field "$file" "$bare" min_ms)" \
            "$(field "$file" "$against" ratio_median)"
    else
        printf '| %s | %s | %s | %s |\n' "$label" \
            "$(mib "$(field "$file" "$quiz" median_peak_rss_kib)")" \
            "$(mib "$(field "$file" "$bare" median_peak_rss_kib)")" \
            "$(signed_mib "$(field "$file" "$against" peak_rss_difference_kib)")"
    fi
}

table() {
    local quiz_hwm bare_hwm present header
    quiz_hwm=$(field "$work/memory.txt" "peak_memory program=quiz " vmhwm_kib)
    bare_hwm=$(field "$work/memory.txt" "peak_memory program=bare_window " vmhwm_kib)
    present=$(median_ms "$work/form3.txt" BM_PresentPictureQuestion)
    header=$(median_ms "$work/form3.txt" BM_LoadPictureHeader)
    echo "| Figure | Quiz | Bare Qt window | Comparison |"
    echo "|---|---|---|---|"
    local platform yardstick with
    for platform in xcb offscreen; do
        for yardstick in bare_window bare_text_window; do
            with=$([[ $yardstick == bare_window ]] && echo "empty bare window" || echo "bare window with one line of text")
            startup_row "$work/startup.txt" $platform $yardstick time \
                "Start-up to first paint, $platform, against the $with (median of $RUNS)"
        done
    done
    startup_row "$work/startup.txt" xcb bare_window memory "Peak memory at first paint, xcb, against the empty bare window"
    printf '| Peak memory after all nine tests, offscreen | %s | %s | %s (target: at most +10 MiB) |\n' \
        "$(mib "$quiz_hwm")" "$(mib "$bare_hwm")" "$(signed_mib $((quiz_hwm - bare_hwm)))"
    printf '| Presenting a question with three answer pictures, first paint included (median of %s) | %s ms | – | %s |\n' \
        "$RUNS" "$present" "$(frame_share "$present")"
    printf '| Loading one picture header (median of %s) | %s ms | – | %s |\n' \
        "$RUNS" "$header" "$(frame_share "$header")"
    results_row "$work/results.txt"
}

# zachet-results opening a log of 100,000 entries, against iconv converting it.
results_row() {
    local file=$1 ours="results_open program=zachet-results " iconv="results_open program=iconv "
    local against="results_open against=iconv "
    printf '| Results window: opening a log of %s entries (%s bytes) into the table, median of %s (CPU) | %s ms (%s ms) | iconv CP1251 to UTF-8: %s ms (%s ms) | ×%s, spread ×%s–×%s, CPU ×%s (target: under 1 s) |\n' \
        "$(field "$file" "results_open entries" entries)" "$(field "$file" "results_open entries" bytes)" "$RUNS" \
        "$(field "$file" "$ours" median_ms)" "$(field "$file" "$ours" median_cpu_ms)" \
        "$(field "$file" "$iconv" median_ms)" "$(field "$file" "$iconv" median_cpu_ms)" \
        "$(field "$file" "$against" ratio_median)" "$(field "$file" "$against" ratio_min)" \
        "$(field "$file" "$against" ratio_max)" "$(field "$file" "$against" cpu_ratio_median)"
}

cd "$root"
build
start_xvfb
echo "== start-up (Xvfb: ${display:-none})"
if [[ -n $display ]]; then
    DISPLAY=$display "$bin/startup" --runs "$RUNS" | tee "$work/startup.txt"
else
    env -u DISPLAY "$bin/startup" --runs "$RUNS" | tee "$work/startup.txt"
fi
echo "== presenting a question, loading a picture header"
"$bin/bench_form3" --benchmark_repetitions="$RUNS" --benchmark_report_aggregates_only=true \
    --benchmark_color=false 2>"$work/form3.log" | tee "$work/form3.txt" || { cat "$work/form3.log"; exit 1; }
echo "== peak memory after all nine tests"
for mode in quiz bare; do
    "$bin/peak_memory" "$mode" 2>"$work/memory-$mode.log" | tee -a "$work/memory.txt" \
        || { cat "$work/memory-$mode.log"; exit 1; }
done
echo "== opening a log of 100,000 entries in the results window, against iconv"
XDG_CONFIG_HOME="$work/config" "$bin/results_open" --runs "$RUNS" 2>"$work/results.log" | tee "$work/results.txt" \
    || { cat "$work/results.log"; exit 1; }
grep -h "stand-in" "$work"/*.log || true
echo
echo "Measured $(date -u +%Y-%m-%d) on $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)."
echo
table
