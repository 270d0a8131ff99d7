#!/usr/bin/env bash
# Builds Debian's own libjpeg-turbo source with the fuzz target's sanitizers
# and coverage, so that libFuzzer sees into the library and ASan/UBSan check
# it. The result is a static libjpeg and its headers in PREFIX.
#   usage: fuzz/build_libjpeg.sh PREFIX
# Needs root the first time on a system without source entries (see
# scripts/apt-source.sh); later runs find PREFIX done.
set -euo pipefail

prefix=${1:?usage: $0 PREFIX}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
if [[ -f $prefix/lib/libjpeg.a && -f $prefix/include/jpeglib.h ]]; then
    exit 0
fi

source_dir=$(bash "$(dirname "$0")/../scripts/apt-source.sh" unpack libjpeg-turbo "$prefix/src")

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
