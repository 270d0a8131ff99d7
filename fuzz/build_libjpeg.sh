#!/usr/bin/env bash
# Builds Debian's own libjpeg-turbo source with the fuzz target's sanitizers
# and coverage, so that libFuzzer sees into the library and ASan/UBSan check
# it. The result is a static libjpeg and its headers in PREFIX.
#   usage: fuzz/build_libjpeg.sh PREFIX
# Needs root the first time (it adds a source entry for the archive apt
# already uses and runs apt-get update); later runs find PREFIX done.
set -euo pipefail

prefix=${1:?usage: $0 PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
if [[ -f $prefix/lib/libjpeg.a && -f $prefix/include/jpeglib.h ]]; then
    exit 0
fi

# The source entries mirror the binary ones already configured, so the code
# comes from the same archive and suite as the installed library.
source_list=/etc/apt/sources.list.d/quiz-fuzz-src.sources
deb822_sources() {
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file && $file != "$source_list" ]] && cat "$file" && echo
    done
}
one_line_sources() {
    cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true
}
write_source_entries() {
    {
        echo "# Written by fuzz/build_libjpeg.sh: source entries for the configured archives."
        # deb822 stanzas whose Types include deb but not deb-src yet, with
        # Types set to deb-src.
        deb822_sources | awk '
            BEGIN { RS = ""; FS = "\n" }
            {
                keep = 0; out = ""
                for (i = 1; i <= NF; i++) {
                    if ($i ~ /^#/) continue
                    if ($i ~ /^Types:/) {
                        if ($i ~ /[ \t]deb([ \t]|$)/ && $i !~ /deb-src/) keep = 1
                        out = out "Types: deb-src\n"
                    } else {
                        out = out $i "\n"
                    }
                }
                if (keep) printf "%s\n", out
            }'
    } >"$source_list.new"
    # One-line entries become deb-src lines in a .list file beside it.
    one_line_sources | sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' >"${source_list%.sources}.list.new"
    if [[ -s ${source_list%.sources}.list.new ]]; then
        mv "${source_list%.sources}.list.new" "${source_list%.sources}.list"
    else
        rm -f "${source_list%.sources}.list.new"
    fi
    if grep -q '^Types: deb-src' "$source_list.new"; then
        mv "$source_list.new" "$source_list"
    else
        rm -f "$source_list.new"
    fi
}

apt_update() {
    # Another apt run may hold the lists lock for a while.
    for _ in $(seq 30); do
        apt-get update -qq && return 0
        sleep 10
    done
    return 1
}

work=$prefix/src
mkdir -p "$work"
if ! compgen -G "$work/libjpeg-turbo-*/CMakeLists.txt" >/dev/null; then
    (cd "$work" && apt-get source -qq libjpeg-turbo 2>/dev/null) || {
        write_source_entries
        apt_update
        (cd "$work" && apt-get source -qq libjpeg-turbo)
    }
fi
source_dir=$(compgen -G "$work/libjpeg-turbo-*/CMakeLists.txt" | head -n1 | xargs dirname)

# The entropy decoding and marker parsing, where file bytes steer the code,
# are C and instrumented. The assembly SIMD paths (transforms, colour
# conversion) stay: instrumented C there would make one large picture take
# seconds and hide the decoder's own work cap behind the time-out. Static, as
# the fuzz target is one program.
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link"
cmake -S "$source_dir" -B "$prefix/build" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON -DWITH_TURBOJPEG=OFF \
    -DWITH_JPEG8=OFF >"$prefix/configure.log"
cmake --build "$prefix/build" -j"$(nproc)" --target jpeg-static >"$prefix/build.log"
install -d "$prefix/lib" "$prefix/include"
install -m 644 "$prefix/build/libjpeg.a" "$prefix/lib/"
install -m 644 "$prefix/build/jconfig.h" "$source_dir/jpeglib.h" "$source_dir/jmorecfg.h" \
    "$source_dir/jerror.h" "$prefix/include/"
