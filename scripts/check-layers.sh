#!/usr/bin/env bash
# Fails when a source under src/ includes a header of a layer above its own,
# or when a layer meant to build without Qt (the Windows saving build)
# includes a Qt header. Headers are included by their path from src/, so the
# first folder of an include names the layer it reaches into.
#   bash scripts/check-layers.sh [SRC_DIR]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

# Each folder's layer; a source may include its own folder and lower layers.
# src/'s own files (the quiz's windows and program) are "quiz". The plain
# layers build without Qt, for the Windows saving build. The editor sits
# above the pupil's run window, as its preview is that window itself.
layers='base=1 core=2 platform=3 saving=4 reading=5 testfile=6 collector=6 vcl=7 startup=7 testresults=7 results=8 testrun=8 editor=9 quiz=9'
plain='base platform saving'

find . -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.c' \) -printf '%P\0' | sort -z |
  xargs -0 awk -v layers="$layers" -v plain="$plain" '
    function folder(path) { return index(path, "/") ? substr(path, 1, index(path, "/") - 1) : "quiz" }
    BEGIN {
      n = split(layers, pairs, " ")
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); rank[kv[1]] = kv[2] + 0 }
      n = split(plain, names, " ")
      for (i = 1; i <= n; i++) isPlain[names[i]] = 1
    }
    FNR == 1 {
      own = folder(FILENAME)
      if (!(own in rank)) print FILENAME ": the folder " own " is in no layer (scripts/check-layers.sh)"
      faults += !(own in rank)
    }
    !(own in rank) || !/^[ \t]*#[ \t]*include[ \t]*["<]/ { next }
    {
      line = $0
      where = FILENAME ":" FNR
      if (match(line, /<Q[A-Za-z]*/)) {
        if (own in isPlain) { print where ": " own " is plain C++, without Qt"; faults++ }
        next
      }
      if (!match(line, /"[^"]+"/)) next
      target = substr(line, RSTART + 1, RLENGTH - 2)
      # Generated headers (layouts, moc) belong to the source that asks.
      reached = (target ~ /^ui_.*\.h$/ || target ~ /\.moc$/) ? own : folder(target)
      if (!(reached in rank)) { print where ": includes " target ", in no layer"; faults++ }
      else if (reached != own && rank[reached] >= rank[own]) {
        print where ": " own " (layer " rank[own] ") includes " target " from " reached " (layer " rank[reached] ")"
        faults++
      }
    }
    END {
      if (faults) { print "check-layers: " faults " include(s) against the layers" > "/dev/stderr"; exit 1 }
    }'
