#!/usr/bin/env bash
# Makes the Windows installer: gathers the programs into STAGE as they are
# installed, with the Qt libraries and plugins they load, the compiler's
# runtime, Qt's Russian translations, qt.conf and the licence texts of
# every part, lists those files for the installer and its uninstaller, and
# runs makensis on zachet.nsi.
#   make-installer.sh OUTFILE STAGE VERSION QT_PREFIX LIBZIP_PREFIX SOURCE_DIR PROGRAM.exe...
# The pictures are those in the folder "pictures" beside the first program.
set -euo pipefail
outfile=$1 stage=$2 version=$3 qt=$4 libzip=$5 source_dir=$6
shift 6
programs=("$@")
here=$(dirname "$(readlink -f "$0")")
objdump=x86_64-w64-mingw32-objdump
compiler=x86_64-w64-mingw32-g++-posix

# Where the DLLs a program names are looked for; any other is the system's.
dll_folders=("$qt/bin" "$(dirname "$("$compiler" -print-file-name=libstdc++-6.dll)")"
             "$(dirname "$("$compiler" -print-file-name=libwinpthread-1.dll)")")

# The plugins Qt loads by name: the Windows platform, the native style, and
# GIF for the pictures of teacher's tests (the programs read JPEG
# themselves, and PNG is built into Qt).
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qgif.dll)

# Copies the DLLs `file` imports that are not the system's, and theirs.
copy_imports() {
    local name folder
    for name in $("$objdump" -p "$1" | sed -n 's/^\s*DLL Name: //p'); do
        [[ -e $stage/$name ]] && continue
        for folder in "${dll_folders[@]}"; do
            if [[ -e $folder/$name ]]; then
                install -m 644 "$folder/$name" "$stage/$name"
                copy_imports "$stage/$name"
                break
            fi
        done
    done
}

version_of() { dpkg-query -W -f='${Version}' "$1"; }
# The version a part was built from, as scripts/windows-qt.sh noted it.
built_version() { sed -n "s/^$1 //p" "$qt/inputs.txt"; }

# The licence texts, and a guide to them in Russian (UTF-8 with the byte
# order mark, so that the installer's licence page reads it as such).
write_licences() {
    local licences=$stage/licences qt_version jpeg_version zip_version
    qt_version=$(built_version qt6-base)
    jpeg_version=$(built_version libjpeg-turbo)
    # The host's copyright files are those of the same source versions.
    [[ $(version_of libqt6core6) == "$qt_version" ]] ||
        { echo "libqt6core6 $(version_of libqt6core6) is not qt6-base $qt_version" >&2; exit 1; }
    [[ $(version_of libjpeg62-turbo) == "1:$jpeg_version" ]] ||
        { echo "libjpeg62-turbo $(version_of libjpeg62-turbo) is not libjpeg-turbo $jpeg_version" >&2; exit 1; }
    zip_version=$(sed -n 's/^libzip //p' "$libzip/inputs.txt")
    [[ $(version_of libzip4) == "$zip_version"* ]] ||
        { echo "libzip4 $(version_of libzip4) is not libzip $zip_version" >&2; exit 1; }
    mkdir -p "$licences"
    install -m 644 "$source_dir/LICENSE" "$licences/LICENSE.txt"
    install -m 644 /usr/share/common-licenses/LGPL-3 "$licences/LGPL-3.txt"
    install -m 644 /usr/share/common-licenses/GPL-3 "$licences/GPL-3.txt"
    install -m 644 /usr/share/doc/libqt6core6/copyright "$licences/qt6-base-copyright.txt"
    install -m 644 /usr/share/doc/qt6-translations-l10n/copyright "$licences/qt6-translations-copyright.txt"
    install -m 644 /usr/share/doc/libjpeg62-turbo/copyright "$licences/libjpeg-turbo-copyright.txt"
    install -m 644 /usr/share/doc/libzip4/copyright "$licences/libzip-copyright.txt"
    install -m 644 /usr/share/doc/libz-mingw-w64-dev/copyright "$licences/zlib-copyright.txt"
    install -m 644 /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/gcc-copyright.txt"
    install -m 644 /usr/share/doc/mingw-w64-x86-64-dev/copyright "$licences/mingw-w64-copyright.txt"
    {
        printf '\xef\xbb\xbf'
        sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/$qt_version/g" \
            -e "s/@QT_UPSTREAM@/${qt_version%%+*}/g" -e "s/@JPEG_VERSION@/$jpeg_version/g" \
            -e "s/@ZIP_VERSION@/$zip_version/g" -e "s/@ZLIB_VERSION@/$(version_of libz-mingw-w64-dev)/g" \
            -e "s/@TRANSLATIONS_VERSION@/$(version_of qt6-translations-l10n)/g" \
            -e "s/@GCC_VERSION@/$(version_of gcc-mingw-w64-x86-64-posix-runtime)/g" \
            -e "s/@MINGW_VERSION@/$(version_of mingw-w64-x86-64-dev)/g" "$here/licences.txt.in"
    } | sed 's/$/\r/' >"$licences/README.txt"
}

# Qt looks for its plugins and translations where this file says, beside the
# programs, and not where it was built.
write_qt_conf() {
    printf '[Paths]\r\nPrefix = .\r\nPlugins = plugins\r\nTranslations = translations\r\n' >"$stage/qt.conf"
}

# files.nsh installs every staged file; uninstall.nsh removes exactly those
# and then each folder made for them, deepest first, when it is empty.
write_file_lists() {
    local lists=$1 file folder
    : >"$lists/files.nsh"
    : >"$lists/uninstall.nsh"
    while IFS= read -r folder; do
        echo "SetOutPath \"\$INSTDIR${folder:+\\${folder//\//\\}}\"" >>"$lists/files.nsh"
        while IFS= read -r file; do
            echo "File \"$stage/${folder:+$folder/}$file\"" >>"$lists/files.nsh"
            echo "Delete \"\$INSTDIR\\${folder:+${folder//\//\\}\\}$file\"" >>"$lists/uninstall.nsh"
        done < <(find "$stage/$folder" -mindepth 1 -maxdepth 1 -type f -printf '%f\n' | sort)
    done < <(cd "$stage" && find . -type d -printf '%P\n' | sort)
    echo 'SetOutPath "$INSTDIR"' >>"$lists/files.nsh"
    while IFS= read -r folder; do
        echo "RMDir \"\$INSTDIR\\${folder//\//\\}\"" >>"$lists/uninstall.nsh"
    done < <(cd "$stage" && find . -mindepth 1 -type d -printf '%P\n' | sort -r)
}

rm -rf "$stage"
mkdir -p "$stage/pictures" "$stage/translations"
for program in "${programs[@]}"; do
    install -m 755 "$program" "$stage/"
    copy_imports "$program"
done
for plugin in "${plugins[@]}"; do
    install -D -m 644 "$qt/plugins/$plugin" "$stage/plugins/$plugin"
    copy_imports "$stage/plugins/$plugin"
done
install -m 644 "$(dirname "${programs[0]}")"/pictures/*.jpg "$stage/pictures/"
install -m 644 /usr/share/qt6/translations/qtbase_ru.qm "$stage/translations/"
write_licences
write_qt_conf
# The shipped files carry no symbols: a third of the size.
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll "$stage"/plugins/*/*.dll
lists=$(dirname "$stage")
write_file_lists "$lists"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DLISTS="$lists" -DOUTFILE="$outfile" "$here/zachet.nsi"
