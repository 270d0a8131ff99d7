#!/usr/bin/env bash
# Cross-builds, for 64-bit Windows with the archive's mingw-w64 compilers,
# what the programs link there, from Debian's own source packages with their
# patches: Qt's qtbase (Core, Gui, Widgets, PrintSupport, Concurrent; shared
# libraries and the plugins they load) and libjpeg-turbo (static). Both go
# into one prefix in the cache folder ~/.cache/zachet/windows-qt (under
# $XDG_CACHE_HOME when set), named by a hash of the source versions, the
# compilers, the host's Qt tools and this script with its toolchain file; a
# prefix already built for the same inputs is reused. The link "current"
# there names the prefix the windows-gui preset builds against; the script
# prints its path.
#   usage: bash scripts/windows-qt.sh
# Needs root the first time on a system without source entries (see
# scripts/apt-source.sh). ZACHET_JOBS sets the parallel jobs (default: every
# core).
set -Eeuo pipefail
cd "$(dirname "$0")/.."

cache=${XDG_CACHE_HOME:-$HOME/.cache}/zachet/windows-qt
toolchain=$PWD/cmake/mingw-w64-x86_64-shared.cmake
jobs=${ZACHET_JOBS:-$(nproc)}
compiler=x86_64-w64-mingw32-g++-posix

# Everything the built files depend on, one line each.
inputs() {
    echo "qt6-base $(bash scripts/apt-source.sh version qt6-base)"
    echo "libjpeg-turbo $(bash scripts/apt-source.sh version libjpeg-turbo)"
    echo "compiler $("$compiler" --version | head -n1)"
    dpkg-query -W g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev qt6-base-dev-tools nasm
    sha256sum scripts/windows-qt.sh cmake/mingw-w64-x86_64-shared.cmake | sed "s|$PWD/||"
}

# What the programs need of Qt; what Windows provides or nothing uses is left
# out. The bundled copies stand in for libraries the archive has no mingw
# build of. OpenGL (also the one chosen at run time), Vulkan, D-Bus, SQL,
# network and XML: unused. Tablet events: the archive's tarball leaves out
# their headers. JPEG: the programs read pictures with libjpeg-turbo
# themselves. Direct2D stays: without it the Windows platform plugin does not
# link in this Qt version.
qt_flags=(
    -DBUILD_SHARED_LIBS=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_testlib=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_doubleconversion=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
    -DFEATURE_tabletevent=OFF -DFEATURE_jpeg=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF
)

build_qt() {
    local source_dir=$1 prefix=$2 build=$3
    # The host's Qt tools (moc, rcc, uic) of the same version do the
    # generating.
    cmake -S "$source_dir" -B "$build/qtbase" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
        "${qt_flags[@]}" >"$build/qtbase-configure.log"
    cmake --build "$build/qtbase" -j"$jobs" >"$build/qtbase-build.log"
    cmake --install "$build/qtbase" >"$build/qtbase-install.log"
}

build_libjpeg() {
    local source_dir=$1 prefix=$2 build=$3
    # Static, so the programs carry it; the SIMD paths need nasm.
    cmake -S "$source_dir" -B "$build/libjpeg" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=ON -DREQUIRE_SIMD=ON \
        -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -Wno-dev >"$build/libjpeg-configure.log"
    cmake --build "$build/libjpeg" -j"$jobs" --target jpeg-static >"$build/libjpeg-build.log"
    install -d "$prefix/lib" "$prefix/include"
    install -m 644 "$build/libjpeg/libjpeg.a" "$prefix/lib/"
    install -m 644 "$build/libjpeg/jconfig.h" "$source_dir/jpeglib.h" "$source_dir/jmorecfg.h" \
        "$source_dir/jerror.h" "$prefix/include/"
}

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
# What a build that did not finish left behind is of no use.
for folder in "$cache"/*/; do
    [[ -f $folder/inputs.txt ]] || rm -rf "$folder"
done

key_inputs=$(inputs)
key=$(sha256sum <<<"$key_inputs" | cut -c1-16)
prefix=$cache/$key
if [[ ! -f $prefix/inputs.txt ]]; then
    echo "Building Qt and libjpeg-turbo for Windows into $prefix (this takes a while)" >&2
    work=$cache/work
    mkdir -p "$work"
    trap 'echo "The build failed; its logs are in $work" >&2' ERR
    build_libjpeg "$(bash scripts/apt-source.sh unpack libjpeg-turbo "$work/libjpeg-turbo")" "$prefix" "$work"
    build_qt "$(bash scripts/apt-source.sh unpack qt6-base "$work/qt6-base")" "$prefix" "$work"
    # The sources and the build tree take gigabytes; the prefix is all that
    # is used.
    rm -rf "$work"
    echo "$key_inputs" >"$prefix/inputs.txt"
fi
ln -sfn "$key" "$cache/current"
echo "$prefix"
