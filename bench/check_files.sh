#!/usr/bin/env bash
# Times `dorvane-cli -c` against `sha256sum -c` on the same check file: a tree of
# many small files and the GNU sum file that sha256sum wrote for it. Both tools
# print a line per file; the output goes to /dev/null.
#
# Usage: bench/check_files.sh [DORVANE_CLI]   (default: build/rel/bin/dorvane-cli)
# Environment: FILES (default 20000), SIZE (bytes a file, default 1024), RUNS (timed runs of
# each tool, default 10), ALGO (sha256, or any other coreutils NAMEsum: md5, sha1, sha512;
# default sha256), TREE (default /var/tmp/dorvane-bench-check), THREADS (dorvane-cli --threads, default 2).
# Needs hyperfine, jq and GNU time: scripts/install-deps.sh --bench. Build the tool
# without sanitizers first, e.g.
#   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF -DDORVANE_BUILD_GUI=OFF
#   cmake --build build/rel --target dorvane-cli
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${1:-build/rel/bin/dorvane-cli}")
files=${FILES:-20000}
size=${SIZE:-1024}
runs=${RUNS:-10}
algo=${ALGO:-sha256}
tree=${TREE:-/var/tmp/dorvane-bench-check}
peer=${algo}sum
sums=$(echo "$algo" | tr '[:lower:]' '[:upper:]')SUMS

[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
for tool in hyperfine jq /usr/bin/time "$peer"; do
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

json=$(mktemp)
trap 'rm -f "$json"' EXIT
hyperfine -N --warmup 2 --runs "$runs" --export-json "$json" \
  -n dorvane-cli "$ours_cmd" -n "$peer" "$theirs_cmd" >&2

median() { jq -r ".results[] | select(.command == \"$1\") | .median" "$json"; }
mo=$(median dorvane-cli)
mt=$(median "$peer")
printf 'files: %d of %d bytes, %s, %d runs each\n' "$files" "$size" "$algo" "$runs"
printf 'median dorvane-cli -c: %.3f s, peak %d KiB\n' "$mo" "$ours_kb"
printf 'median %s -c: %.3f s, peak %d KiB\n' "$peer" "$mt" "$theirs_kb"
printf 'ratio (dorvane-cli / %s): %.3f\n' "$peer" "$(echo "$mo / $mt" | bc -l)"
