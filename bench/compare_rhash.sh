#!/usr/bin/env bash
# Times dorvane-cli against rhash on the same 1 GiB file in the page cache,
# eight algorithms in one pass, alternating the two tools.
#
# Usage: bench/compare_rhash.sh [DORVANE_CLI]   (default: build/worker-rel/bin/dorvane-cli)
# Environment: RUNS (runs of each tool, default 5), BENCH_FILE (default /var/tmp/dorvane-bench-1GiB.bin),
# THREADS (dorvane-cli --threads: 1 for one thread, 2 for both cores; default 2).
# Build the tool without sanitizers first, e.g.
#   cmake -S . -B build/worker-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_BENCH=ON
#   cmake --build build/worker-rel --target dorvane-cli
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/worker-rel/bin/dorvane-cli}
runs=${RUNS:-5}
file=${BENCH_FILE:-/var/tmp/dorvane-bench-1GiB.bin}
size=$((1024 * 1024 * 1024))

[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
command -v rhash >/dev/null || { echo "rhash is missing: scripts/install-deps.sh --bench" >&2; exit 1; }

if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -ne "$size" ]; then
  echo "Creating $file ..." >&2
  head -c "$size" /dev/urandom >"$file.part"
  mv "$file.part" "$file"
fi

ours=("$cli" --threads "${THREADS:-2}" -a CRC32,MD4,MD5,SHA1,SHA256,SHA512,RipeMD160,ED2K "$file")
theirs=(rhash --crc32 --md4 --md5 --sha1 --sha256 --sha512 --ripemd160 --ed2k "$file")

# The page cache drops an idle file within about a minute here, so the file is
# read once right before every timed run. Each run gives wall-clock and CPU
# (user + system) milliseconds; CPU time is steadier on a shared machine.
timed() {
  cat "$file" >/dev/null
  local TIMEFORMAT='%3R %3U %3S' r u s
  read -r r u s < <({ time "$@" >/dev/null 2>&1; } 2>&1)
  echo "$(echo "$r * 1000 / 1" | bc) $(echo "($u + $s) * 1000 / 1" | bc)"
}

ours_ms=() theirs_ms=() ours_cpu=() theirs_cpu=()
for ((i = 1; i <= runs; i++)); do
  # Alternate which tool goes first, so neither always runs on a warmer machine.
  if ((i % 2)); then
    read -r o oc <<<"$(timed "${ours[@]}")"; read -r t tc <<<"$(timed "${theirs[@]}")"
  else
    read -r t tc <<<"$(timed "${theirs[@]}")"; read -r o oc <<<"$(timed "${ours[@]}")"
  fi
  ours_ms+=("$o") theirs_ms+=("$t") ours_cpu+=("$oc") theirs_cpu+=("$tc")
  printf 'run %d: dorvane-cli %6.2f s (cpu %6.2f s)   rhash %6.2f s (cpu %6.2f s)   ratio %.3f\n' "$i" \
    "$(echo "$o / 1000" | bc -l)" "$(echo "$oc / 1000" | bc -l)" \
    "$(echo "$t / 1000" | bc -l)" "$(echo "$tc / 1000" | bc -l)" "$(echo "$o / $t" | bc -l)"
done

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

ratios=() cpu_ratios=()
for ((i = 0; i < runs; i++)); do
  ratios+=("$(echo "${ours_ms[$i]} / ${theirs_ms[$i]}" | bc -l)")
  cpu_ratios+=("$(echo "${ours_cpu[$i]} / ${theirs_cpu[$i]}" | bc -l)")
done
mo=$(median "${ours_ms[@]}")
mt=$(median "${theirs_ms[@]}")
printf 'median dorvane-cli: %.2f s (%.0f MB/s), cpu %.2f s\n' "$(echo "$mo / 1000" | bc -l)" \
  "$(echo "$size / $mo / 1000" | bc -l)" "$(echo "$(median "${ours_cpu[@]}") / 1000" | bc -l)"
printf 'median rhash:       %.2f s (%.0f MB/s), cpu %.2f s\n' "$(echo "$mt / 1000" | bc -l)" \
  "$(echo "$size / $mt / 1000" | bc -l)" "$(echo "$(median "${theirs_cpu[@]}") / 1000" | bc -l)"
printf 'median ratio (dorvane-cli / rhash): %.3f wall-clock, %.3f cpu\n' "$(median "${ratios[@]}")" \
  "$(median "${cpu_ratios[@]}")"
