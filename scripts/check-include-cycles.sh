#!/usr/bin/env bash
# Checks that the modules of one source folder include each other without a
# circle. A module is a header with its .cpp (formmain.h and formmain.cpp are
# the module formmain); module A depends on module B when a file of A has
# #include "B.h" (or "FOLDER/B.h") and B.h lies in the folder. Every circle
# is named with its modules.
#
# Usage: scripts/check-include-cycles.sh FOLDER [--edges]
#   --edges   also print the dependencies, one "A B" pair a line
# Exit status: 0 no circle, 1 a circle (its modules are listed), 2 bad usage.
set -euo pipefail

folder=${1:?usage: check-include-cycles.sh FOLDER [--edges]}
show_edges=0
[ "${2:-}" = "--edges" ] && show_edges=1
[ -d "$folder" ] || { echo "check-include-cycles: no folder $folder" >&2; exit 2; }
prefix="$(basename "$folder")/"

edges=$(
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$file" ] || continue
    from=$(basename "$file")
    from=${from%.*}
    # Every module is a node, also one that includes nothing of the folder.
    echo "$from $from"
    # "x.h", or "core/x.h" for the folder src/core.
    awk -v prefix="$prefix" '
      /^[ \t]*#[ \t]*include[ \t]*"/ {
        name = $0
        sub(/^[^"]*"/, "", name)
        sub(/".*/, "", name)
        if (index(name, prefix) == 1) name = substr(name, length(prefix) + 1)
        if (name !~ /\// && name ~ /\.h$/) print substr(name, 1, length(name) - 2)
      }' "$file" |
      while read -r to; do
        if [ -e "$folder/$to.h" ] && [ "$to" != "$from" ]; then echo "$from $to"; fi
      done
  done | sort -u
)

if [ $show_edges -eq 1 ]; then
  echo "$edges" | awk '$1 != $2'
fi

# Modules that reach each other through their dependencies form one circle
# (a strongly connected component); the closure is small enough to compute whole.
echo "$edges" | awk '
  { node[$1] = 1; node[$2] = 1; if ($1 != $2) { reach[$1 SUBSEP $2] = 1; deps++ } }
  END {
    for (k in node) for (i in node) if ((i SUBSEP k) in reach) for (j in node)
      if ((k SUBSEP j) in reach) reach[i SUBSEP j] = 1
    modules = 0
    for (i in node) modules++
    circles = 0
    for (i in node) {
      if (i in done || !((i SUBSEP i) in reach)) continue
      members = ""
      n = 0
      for (j in node) if ((i SUBSEP j) in reach && (j SUBSEP i) in reach) { list[++n] = j; done[j] = 1 }
      # Sorted, so that the report reads the same on every run.
      for (a = 2; a <= n; a++) for (b = a; b > 1 && list[b - 1] > list[b]; b--) { t = list[b]; list[b] = list[b - 1]; list[b - 1] = t }
      for (a = 1; a <= n; a++) members = members (a > 1 ? " " : "") list[a]
      circle[++circles] = n " modules: " members
    }
    if (circles == 0) {
      printf "check-include-cycles: %d modules, %d dependencies, no circle\n", modules, deps
      exit 0
    }
    printf "check-include-cycles: %d modules, %d dependencies, %d circle(s):\n", modules, deps, circles
    for (c = 1; c <= circles; c++) print "  " circle[c]
    exit 1
  }'
