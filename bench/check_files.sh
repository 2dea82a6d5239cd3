#!/usr/bin/env bash
# Times `dorvane-cli -c` against `sha256sum -c` on the same check file: a tree of
# many small files and the GNU sum file that sha256sum wrote for it. Both tools
# print a line per file; the output goes to /dev/null.
#
# Usage: bench/check_files.sh [DORVANE_CLI]   (default: build/rel/bin/dorvane-cli)
# Environment: FILES (default 20000), SIZE (bytes a file, default 1024), RUNS (timed runs of
# each tool, default 11), ALGO (sha256, or any other coreutils NAMEsum: md5, sha1, sha512;
# default sha256), TREE (default /var/tmp/dorvane-bench-check), THREADS (dorvane-cli --threads, default 2).
# Needs GNU time and bc: scripts/install-deps.sh --bench. Build the tool
# without sanitizers first, e.g.
#   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF -DDORVANE_BUILD_GUI=OFF
#   cmake --build build/rel --target dorvane-cli
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${1:-build/rel/bin/dorvane-cli}")
files=${FILES:-20000}
size=${SIZE:-1024}
runs=${RUNS:-11}
algo=${ALGO:-sha256}
tree=${TREE:-/var/tmp/dorvane-bench-check}
peer=${algo}sum
sums=$(echo "$algo" | tr '[:lower:]' '[:upper:]')SUMS

[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
for tool in bc /usr/bin/time "$peer"; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps.sh --bench" >&2; exit 1; }
done

# The tree: folders of 200 files each, made anew when its shape differs.
per_folder=200
marker="$tree/.made-$files-$size"
if [ ! -f "$marker" ]; then
  echo "Creating $files files of $size bytes in $tree ..." >&2
  rm -rf "$tree"
  mkdir -p "$tree"
  left=$files folder=0
  while [ "$left" -gt 0 ]; do
    n=$((left < per_folder ? left : per_folder))
    dir=$(printf '%s/d%03d' "$tree" "$folder")
    mkdir "$dir"
    head -c $((n * size)) /dev/urandom | split -b "$size" -a 3 -d - "$dir/f"
    left=$((left - n)) folder=$((folder + 1))
  done
  touch "$marker"
fi
(cd "$tree" && find . -type f -name 'f*' -print0 | sort -z | xargs -0 "$peer" >"$sums")
echo "$(wc -l <"$tree/$sums") lines in $tree/$sums, written by $peer" >&2

# Both tools must agree that every file is OK before their times mean anything.
ours_cmd="$cli --threads ${THREADS:-2} -c $sums"
theirs_cmd="$peer -c $sums"
cd "$tree"
for cmd in "$ours_cmd" "$theirs_cmd"; do
  ok=$($cmd | grep -c ': OK$') || true
  [ "$ok" -eq "$files" ] || { echo "$cmd: $ok of $files files OK" >&2; exit 1; }
done

# Peak memory, one run each.
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1; }
ours_kb=$(peak $ours_cmd)
theirs_kb=$(peak $theirs_cmd)

# Alternating runs, so that neither tool always runs on a warmer or quieter
# machine; each gives wall-clock and CPU (user + system) milliseconds. CPU time
# is the steadier of the two on a shared machine.
timed() {
  local TIMEFORMAT='%3R %3U %3S' r u s
  read -r r u s < <({ time "$@" >/dev/null 2>&1; } 2>&1)
  echo "$(echo "$r * 1000 / 1" | bc) $(echo "($u + $s) * 1000 / 1" | bc)"
}
$ours_cmd >/dev/null; $theirs_cmd >/dev/null # warm-up
ours_ms=() theirs_ms=() ours_cpu=() theirs_cpu=() ratios=() cpu_ratios=()
for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then
    read -r o oc <<<"$(timed $ours_cmd)"; read -r t tc <<<"$(timed $theirs_cmd)"
  else
    read -r t tc <<<"$(timed $theirs_cmd)"; read -r o oc <<<"$(timed $ours_cmd)"
  fi
  ours_ms+=("$o") theirs_ms+=("$t") ours_cpu+=("$oc") theirs_cpu+=("$tc")
  ratios+=("$(echo "$o / $t" | bc -l)") cpu_ratios+=("$(echo "$oc / $tc" | bc -l)")
  printf 'run %2d: dorvane-cli %4d ms (cpu %4d ms)   %s %4d ms (cpu %4d ms)\n' "$i" "$o" "$oc" "$peer" "$t" "$tc" >&2
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
printf 'files: %d of %d bytes, %s, %d alternating runs each\n' "$files" "$size" "$algo" "$runs"
printf 'median dorvane-cli -c: %4.0f ms, cpu %4.0f ms, peak %d KiB\n' "$(median "${ours_ms[@]}")" \
  "$(median "${ours_cpu[@]}")" "$ours_kb"
printf 'median %s -c: %4.0f ms, cpu %4.0f ms, peak %d KiB\n' "$peer" "$(median "${theirs_ms[@]}")" \
  "$(median "${theirs_cpu[@]}")" "$theirs_kb"
printf 'median ratio (dorvane-cli / %s): %.3f wall-clock, %.3f cpu\n' "$peer" "$(median "${ratios[@]}")" \
  "$(median "${cpu_ratios[@]}")"
