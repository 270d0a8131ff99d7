#!/usr/bin/env bash
# Debian's own source packages, from the archives apt already uses.
#   scripts/apt-source.sh version PACKAGE    prints the version apt-get source
#                                            would fetch
#   scripts/apt-source.sh unpack PACKAGE DIR unpacks it, with its patches
#                                            applied, into DIR (reused when
#                                            already there) and prints the folder
# Needs root the first time on a system without source entries: it adds
# entries for the archives apt already uses and runs apt-get update.
set -euo pipefail

usage="usage: $0 version PACKAGE | unpack PACKAGE DIR"
command=${1:?$usage}
package=${2:?$usage}

# The source entries mirror the binary ones already configured, so the code
# comes from the same archive and suite as the installed packages. (The file
# keeps the name it had when only the fuzz build fetched sources.)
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
        echo "# Written by scripts/apt-source.sh: source entries for the configured archives."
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

# The .dsc apt-get source would fetch, from its list of files; the source
# entries are added the first time none answers.
dsc_name() {
    local uris
    uris=$(apt-get source --print-uris -qq "$package" 2>/dev/null) || {
        write_source_entries
        apt_update
        uris=$(apt-get source --print-uris -qq "$package")
    }
    awk '$2 ~ /\.dsc$/ { print $2; exit }' <<<"$uris"
}

source_version() {
    local dsc
    dsc=$(dsc_name)
    dsc=${dsc#"${package}"_}
    echo "${dsc%.dsc}"
}

# The folder dpkg-source made; DIR holds one version of one package.
unpacked() {
    local control
    control=$(compgen -G "$work/$package-*/debian/control" | head -n1) || return 0
    echo "${control%/debian/control}"
}

unpack() {
    work=${1:?$usage}
    mkdir -p "$work"
    work=$(cd "$work" && pwd)
    if [[ -z $(unpacked) ]]; then
        dsc_name >/dev/null
        # dpkg-source tells of every patch it applies: kept in a log.
        (cd "$work" && apt-get source -qq "$package" >"$work/apt-get-source.log" 2>&1) || {
            cat "$work/apt-get-source.log" >&2
            return 1
        }
    fi
    unpacked
}

case $command in
    version) source_version ;;
    unpack) unpack "${3:-}" ;;
    *) echo "$usage" >&2; exit 2 ;;
esac
