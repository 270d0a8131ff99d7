#!/usr/bin/env bash
# The layer check passes the tree as it is and fails each kind of planted
# fault, naming the file and line.
set -euo pipefail
source_dir=$1
check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp -r "$source_dir" "$work/src"
bash "$check" "$work/src"

expect_fault() { # description, file, line to append, text the report must hold
  cp "$work/src/$2" "$work/unplanted"
  printf '%s\n' "$3" >>"$work/src/$2"
  output=$(bash "$check" "$work/src" 2>&1) && caught=no || caught=yes
  mv "$work/unplanted" "$work/src/$2"
  if [[ $caught == no ]]; then
    echo "not caught: $1"
    exit 1
  fi
  if ! grep -qF -- "$4" <<<"$output"; then
    echo "caught without naming it: $1"
    echo "$output"
    exit 1
  fi
}

expect_fault "core including the windowing layer" core/records.cpp \
  '#include "vcl/form.h"' 'core/records.cpp:'
expect_fault "the platform including the saving built on it" platform/files.h \
  '#include "saving/classfolder.h"' 'platform (layer 3) includes saving/classfolder.h'
expect_fault "a library including a sibling of its own layer" vcl/form.h \
  '#include "startup/startup.h"' 'vcl (layer 7) includes startup/startup.h'
expect_fault "a library including the quiz's windows" reading/runmatch.cpp \
  '#include "Unit3.h"' 'includes Unit3.h from quiz'
expect_fault "the plain saving layer including Qt" saving/classfolder.cpp \
  '#include <QString>' 'saving is plain C++, without Qt'
expect_fault "an include from no layer" core/records.h \
  '#include "elsewhere/thing.h"' 'in no layer'
mkdir "$work/src/newlib"
echo 'int x;' >"$work/src/newlib/a.cpp"
if bash "$check" "$work/src" >/dev/null 2>&1; then
  echo "not caught: a folder of no layer"
  exit 1
fi
echo "the layer check catches every planted fault"
