#!/usr/bin/env bash
# Debian's package checker finds no error or warning in the package.
source "$(dirname "$0")/lib.sh"
lintian --info --fail-on error,warning "$DEB"
echo "lintian ok"
