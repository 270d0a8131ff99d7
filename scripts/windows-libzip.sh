#!/usr/bin/env bash
# Cross-builds libzip, which the teacher's test files are read with, for
# 64-bit Windows with the archive's mingw-w64 compilers from Debian's own
# source package with its patches: static, against the archive's static
# zlib for mingw (libz-mingw-w64-dev), without the encryption and the
# compression methods a test file does not use. It goes into
# ~/.cache/zachet/windows-libzip (under $XDG_CACHE_HOME when set), in a
# prefix named by a hash of the source version, zlib's and the compiler's
# package versions and this script with its toolchain file, reused while
# they stay the same; the link "current" there names the prefix the
# windows-gui preset builds against. Kept apart from scripts/windows-qt.sh,
# so that a change here does not build Qt again.
#   usage: bash scripts/windows-libzip.sh
set -Eeuo pipefail
cd "$(dirname "$0")/.."

cache=${XDG_CACHE_HOME:-$HOME/.cache}/zachet/windows-libzip
toolchain=$PWD/cmake/mingw-w64-x86_64-shared.cmake
compiler=x86_64-w64-mingw32-g++-posix
zlib=/usr/x86_64-w64-mingw32

inputs() {
    echo "libzip $(bash scripts/apt-source.sh version libzip)"
    echo "compiler $("$compiler" --version | head -n1)"
    dpkg-query -W g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev
    sha256sum scripts/windows-libzip.sh cmake/mingw-w64-x86_64-shared.cmake | sed "s|$PWD/||"
}

build_libzip() {
    local source_dir=$1 prefix=$2 build=$3
    cmake -S "$source_dir" -B "$build/libzip" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
        -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
        -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
        -DZLIB_LIBRARY="$zlib/lib/libz.a" -DZLIB_INCLUDE_DIR="$zlib/include" \
        -Wno-dev >"$build/libzip-configure.log" 2>&1
    cmake --build "$build/libzip" -j"${ZACHET_JOBS:-$(nproc)}" >"$build/libzip-build.log"
    cmake --install "$build/libzip" >"$build/libzip-install.log"
}

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
for folder in "$cache"/*/; do
    [[ -f $folder/inputs.txt ]] || rm -rf "$folder"
done

key_inputs=$(inputs)
key=$(sha256sum <<<"$key_inputs" | cut -c1-16)
prefix=$cache/$key
if [[ ! -f $prefix/inputs.txt ]]; then
    echo "Building libzip for Windows into $prefix" >&2
    work=$cache/work
    mkdir -p "$work"
    trap 'echo "The build failed; its logs are in $work" >&2' ERR
    build_libzip "$(bash scripts/apt-source.sh unpack libzip "$work/libzip")" "$prefix" "$work"
    rm -rf "$work"
    echo "$key_inputs" >"$prefix/inputs.txt"
fi
ln -sfn "$key" "$cache/current"
echo "$prefix"
