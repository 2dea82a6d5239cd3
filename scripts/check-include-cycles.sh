#!/usr/bin/env bash
# Checks that the modules of a source tree include each other without a
# circle. A module is a header with its .cpp (core/engine/digests.h with
# digests.cpp and digestlist.cpp is not one: each file is named by its own
# stem), named by its path below the source root without the extension;
# module A depends on module B when a file of A has #include "B.h" and B.h
# lies in the tree. Includes are written from the source root
# ("core/engine/digests.h"). Every circle is named with its modules.
#
# Usage: scripts/check-include-cycles.sh SOURCE_ROOT [SUBFOLDER] [--edges]
#   SUBFOLDER  only the modules below SOURCE_ROOT/SUBFOLDER (default: all)
#   --edges    also print the dependencies, one "A B" pair a line
# Exit status: 0 no circle, 1 a circle (its modules are listed), 2 bad usage.
set -euo pipefail

root=${1:?usage: check-include-cycles.sh SOURCE_ROOT [SUBFOLDER] [--edges]}
sub=""
show_edges=0
shift
for arg in "$@"; do
  case "$arg" in
    --edges) show_edges=1 ;;
    *) sub=$arg ;;
  esac
done
[ -d "$root/$sub" ] || { echo "check-include-cycles: no folder $root/$sub" >&2; exit 2; }

edges=$(
  cd "$root"
  find "${sub:-.}" -name '*.h' -o -name '*.cpp' | sed 's#^\./##' | sort |
    while read -r file; do
      from=${file%.*}
      # Every module is a node, also one that includes nothing of the tree.
      echo "$from $from"
      awk '
        /^[ \t]*#[ \t]*include[ \t]*"/ {
          name = $0
          sub(/^[^"]*"/, "", name)
          sub(/".*/, "", name)
          if (name ~ /\.h$/) print substr(name, 1, length(name) - 2)
        }' "$file" |
        while read -r to; do
          if [ -e "$to.h" ] && [ "$to" != "$from" ]; then echo "$from $to"; fi
        done
    done | sort -u
)

if [ $show_edges -eq 1 ]; then
  echo "$edges" | awk '$1 != $2'
fi

# Modules that reach each other through their dependencies form one circle
# (a strongly connected component), found with Tarjan's algorithm.
echo "$edges" | awk '
  { node[$1] = 1; node[$2] = 1; if ($1 != $2) { out[$1] = out[$1] " " $2; deps++ } }
  function visit(v,    n, i, w, list, members, a, b, t, k) {
    index_[v] = lowlink[v] = ++counter
    stack[++top] = v; onstack[v] = 1
    n = split(out[v], list, " ")
    for (i = 1; i <= n; i++) {
      w = list[i]
      if (!(w in index_)) { visit(w); if (lowlink[w] < lowlink[v]) lowlink[v] = lowlink[w] }
      else if (w in onstack && index_[w] < lowlink[v]) lowlink[v] = index_[w]
    }
    if (lowlink[v] == index_[v]) {
      k = 0
      do { w = stack[top--]; delete onstack[w]; members[++k] = w } while (w != v)
      if (k > 1) {
        for (a = 2; a <= k; a++) for (b = a; b > 1 && members[b - 1] > members[b]; b--) { t = members[b]; members[b] = members[b - 1]; members[b - 1] = t }
        line = k " modules:"
        for (a = 1; a <= k; a++) line = line " " members[a]
        circle[++circles] = line
      }
    }
  }
  END {
    for (v in node) { modules++; if (!(v in index_)) visit(v) }
    if (circles == 0) {
      printf "check-include-cycles: %d modules, %d dependencies, no circle\n", modules, deps
      exit 0
    }
    printf "check-include-cycles: %d modules, %d dependencies, %d circle(s):\n", modules, deps, circles
    for (c = 1; c <= circles; c++) print "  " circle[c]
    exit 1
  }'
