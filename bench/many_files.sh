#!/usr/bin/env bash
# Times dorvane-cli against rhash on a tree of many small files (by default 100,000 files of 1-4 KiB in
# 100 folders, MD5 and SHA1), alternating the two tools run by run, and reports each run's wall-clock
# time and peak memory (maximum resident set size, from /usr/bin/time -v).
#
# Usage: bench/many_files.sh [DORVANE_CLI]   (default: build/rel/bin/dorvane-cli)
# Environment:
#   RUNS        runs of each tool (default 7)
#   FILES       number of files (default 100000); FOLDERS folders (default 100)
#   BENCH_TREE  where the tree is made (default /var/tmp/dorvane-bench-many-FILES)
#   OURS_ARGS   dorvane-cli's options (default "-a MD5,SHA1 --sum")
#   THEIRS_ARGS rhash's options (default "-r --md5 --sha1")
# Build the tool without sanitizers first, e.g.
#   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF -DDORVANE_BUILD_GUI=OFF
#   cmake --build build/rel --target dorvane-cli
# Needs rhash and GNU time: scripts/install-deps.sh --bench
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/rel/bin/dorvane-cli}
runs=${RUNS:-7}
files=${FILES:-100000}
folders=${FOLDERS:-100}
tree=${BENCH_TREE:-/var/tmp/dorvane-bench-many-$files}
read -r -a ours_args <<<"${OURS_ARGS:--a MD5,SHA1 --sum}"
read -r -a theirs_args <<<"${THEIRS_ARGS:--r --md5 --sha1}"

[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
command -v rhash >/dev/null || { echo "rhash is missing: scripts/install-deps.sh --bench" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is missing: scripts/install-deps.sh --bench" >&2; exit 1; }

# The tree: file i lies in folder i % FOLDERS and holds 1,024 to 4,096 bytes that start with its number,
# so that no two files are alike. Made once and kept; a tree of another size gets its own folder.
if [ ! -f "$tree/.complete" ]; then
  echo "Creating $files files in $tree ..." >&2
  rm -rf "$tree"
  mkdir -p "$tree"
  for ((d = 0; d < folders; d++)); do mkdir -p "$tree/d$d"; done
  awk -v n="$files" -v folders="$folders" -v root="$tree" 'BEGIN {
    for (k = 0; k < 4096; k++) base = base sprintf("%c", 33 + (k * 7) % 90)
    for (i = 0; i < n; i++) {
      size = 1024 + (i * 2654435761) % 3073
      f = root "/d" (i % folders) "/f" i ".bin"
      printf "%08d%s", i, substr(base, 1, size - 8) > f
      close(f)
    }
  }'
  touch "$tree/.complete"
fi

# Each run reads the whole tree first, so that both tools find it in the page cache.
measure=$(mktemp)
trap 'rm -f "$measure"' EXIT
timed() {
  find "$tree" -type f -print0 | xargs -0 cat >/dev/null
  # A run that failed would time nothing worth comparing: stop instead.
  if ! /usr/bin/time -o "$measure" -f '%e %M %U %S' "$@" >/dev/null 2>&1; then
    echo "many_files.sh: failed: $*" >&2
    exit 1
  fi
}
# Reads the figures of the last timed run into the variables named.
figures() { read -r "$@" < <(tail -n 1 "$measure"); }

ours=("$cli" "${ours_args[@]}" "$tree")
theirs=(rhash "${theirs_args[@]}" "$tree")
echo "dorvane-cli: ${ours[*]}"
echo "rhash:       ${theirs[*]}"

ours_s=() theirs_s=() ours_kb=() theirs_kb=() ours_cpu=() theirs_cpu=() ratios=()
for ((i = 1; i <= runs; i++)); do
  # Alternate which tool goes first, so neither always runs on a warmer machine.
  if ((i % 2)); then
    timed "${ours[@]}"; figures o ok ou os; timed "${theirs[@]}"; figures t tk tu ts
  else
    timed "${theirs[@]}"; figures t tk tu ts; timed "${ours[@]}"; figures o ok ou os
  fi
  ratio=$(echo "$o / $t" | bc -l)
  oc=$(echo "$ou + $os" | bc -l) tc=$(echo "$tu + $ts" | bc -l)
  ours_s+=("$o") theirs_s+=("$t") ours_kb+=("$ok") theirs_kb+=("$tk") ours_cpu+=("$oc") theirs_cpu+=("$tc")
  ratios+=("$ratio")
  printf 'run %d: dorvane-cli %5.2f s (cpu %5.2f s) %6.1f MB   rhash %5.2f s (cpu %5.2f s) %6.1f MB   ratio %.3f\n' \
    "$i" "$o" "$oc" "$(echo "$ok / 1024" | bc -l)" "$t" "$tc" "$(echo "$tk / 1024" | bc -l)" "$ratio"
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
printf 'median dorvane-cli: %.2f s, cpu %.2f s, peak %.1f MB\n' "$(median "${ours_s[@]}")" \
  "$(median "${ours_cpu[@]}")" "$(echo "$(median "${ours_kb[@]}") / 1024" | bc -l)"
printf 'median rhash:       %.2f s, cpu %.2f s, peak %.1f MB\n' "$(median "${theirs_s[@]}")" \
  "$(median "${theirs_cpu[@]}")" "$(echo "$(median "${theirs_kb[@]}") / 1024" | bc -l)"
printf 'median ratio (dorvane-cli / rhash, per run): %.3f\n' "$(median "${ratios[@]}")"
