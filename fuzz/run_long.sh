#!/usr/bin/env bash
# A long fuzzing run of the picture loader, beyond the test command's 30
# seconds: builds the instrumented libjpeg and the target, then fuzzes for
# SECONDS_TO_RUN seconds (default 3600) on the corpus in build/fuzz/fuzz/corpus, which keeps
# what each run finds. Crashes and slow inputs land in build/fuzz/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${SECONDS_TO_RUN:-3600}
bash fuzz/build_libjpeg.sh build/libjpeg-fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzz_picture
out=build/fuzz/fuzz
exec "$out/fuzz_picture" -max_total_time="$seconds" -timeout=1 -rss_limit_mb=2048 \
    -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus"
