#!/usr/bin/env bash
# Times dorvane-cli against rhash on the same 1 GiB file in the page cache,
# eight algorithms in one pass, alternating the two tools; and, given a second
# build (BASELINE), that build too in the same runs, so that two versions are
# compared side by side on the same machine at the same time.
#
# Usage: bench/compare_rhash.sh [DORVANE_CLI]   (default: build/worker-rel/bin/dorvane-cli)
# Environment: RUNS (runs of each tool, default 5), BENCH_FILE (default /var/tmp/dorvane-bench-1GiB.bin),
# THREADS (dorvane-cli --threads: 1 for one thread, 2 for both cores; default 2),
# ALGOS (dorvane-cli's -a list; default the eight rhash also has: CRC32,MD4,MD5,SHA1,SHA256,SHA512,
# RipeMD160,ED2K; "ten" for all ten, of which rhash still computes those eight),
# BASELINE (another dorvane-cli, timed with the same options).
# Build the tool without sanitizers first, e.g.
#   cmake -S . -B build/worker-rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_BENCH=ON
#   cmake --build build/worker-rel --target dorvane-cli
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh

cli=${1:-build/worker-rel/bin/dorvane-cli}
runs=${RUNS:-5}
file=${BENCH_FILE:-/var/tmp/dorvane-bench-1GiB.bin}
size=$((1024 * 1024 * 1024))
eight=CRC32,MD4,MD5,SHA1,SHA256,SHA512,RipeMD160,ED2K
algos=${ALGOS:-$eight}
if [ "$algos" = ten ]; then algos=CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K; fi
baseline=${BASELINE:-}

[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "not found: $baseline" >&2; exit 1; }
command -v rhash >/dev/null || { echo "rhash is missing: scripts/install-deps.sh --bench" >&2; exit 1; }
bench_file "$file" "$size"

ours=("$cli" --threads "${THREADS:-2}" -a "$algos" "$file")
base=("$baseline" --threads "${THREADS:-2}" -a "$algos" "$file")
theirs=(rhash --crc32 --md4 --md5 --sha1 --sha256 --sha512 --ripemd160 --ed2k "$file")

ours_ms=() theirs_ms=() ours_cpu=() theirs_cpu=() base_ms=() base_cpu=()
for ((i = 1; i <= runs; i++)); do
  # Alternate which tool goes first, so neither always runs on a warmer machine.
  b=0 bc_=0
  if ((i % 2)); then
    read -r o oc <<<"$(timed "$file" "${ours[@]}")"; read -r t tc <<<"$(timed "$file" "${theirs[@]}")"
    if [ -n "$baseline" ]; then read -r b bc_ <<<"$(timed "$file" "${base[@]}")"; fi
  else
    if [ -n "$baseline" ]; then read -r b bc_ <<<"$(timed "$file" "${base[@]}")"; fi
    read -r t tc <<<"$(timed "$file" "${theirs[@]}")"; read -r o oc <<<"$(timed "$file" "${ours[@]}")"
  fi
  ours_ms+=("$o") theirs_ms+=("$t") ours_cpu+=("$oc") theirs_cpu+=("$tc")
  printf 'run %d: dorvane-cli %6.2f s (cpu %6.2f s)   rhash %6.2f s (cpu %6.2f s)   ratio %.3f' "$i" \
    "$(echo "$o / 1000" | bc -l)" "$(echo "$oc / 1000" | bc -l)" \
    "$(echo "$t / 1000" | bc -l)" "$(echo "$tc / 1000" | bc -l)" "$(echo "$o / $t" | bc -l)"
  if [ -n "$baseline" ]; then
    base_ms+=("$b") base_cpu+=("$bc_")
    printf '   baseline %6.2f s (cpu %6.2f s)' "$(echo "$b / 1000" | bc -l)" "$(echo "$bc_ / 1000" | bc -l)"
  fi
  printf '\n'
done

ratios=() cpu_ratios=()
for ((i = 0; i < runs; i++)); do
  ratios+=("$(echo "${ours_ms[$i]} / ${theirs_ms[$i]}" | bc -l)")
  cpu_ratios+=("$(echo "${ours_cpu[$i]} / ${theirs_cpu[$i]}" | bc -l)")
done
mo=$(median "${ours_ms[@]}")
mt=$(median "${theirs_ms[@]}")
printf 'dorvane-cli -a %s\n' "$algos"
printf 'median dorvane-cli: %.2f s (%.0f MB/s), cpu %.2f s\n' "$(echo "$mo / 1000" | bc -l)" \
  "$(echo "$size / $mo / 1000" | bc -l)" "$(echo "$(median "${ours_cpu[@]}") / 1000" | bc -l)"
if [ -n "$baseline" ]; then
  mb=$(median "${base_ms[@]}")
  printf 'median baseline:    %.2f s (%.0f MB/s), cpu %.2f s\n' "$(echo "$mb / 1000" | bc -l)" \
    "$(echo "$size / $mb / 1000" | bc -l)" "$(echo "$(median "${base_cpu[@]}") / 1000" | bc -l)"
fi
printf 'median rhash:       %.2f s (%.0f MB/s), cpu %.2f s\n' "$(echo "$mt / 1000" | bc -l)" \
  "$(echo "$size / $mt / 1000" | bc -l)" "$(echo "$(median "${theirs_cpu[@]}") / 1000" | bc -l)"
printf 'median ratio (dorvane-cli / rhash): %.3f wall-clock, %.3f cpu\n' "$(median "${ratios[@]}")" \
  "$(median "${cpu_ratios[@]}")"
if [ -n "$baseline" ]; then
  base_ratios=()
  for ((i = 0; i < runs; i++)); do base_ratios+=("$(echo "${ours_ms[$i]} / ${base_ms[$i]}" | bc -l)"); done
  printf 'median ratio (dorvane-cli / baseline): %.3f wall-clock\n' "$(median "${base_ratios[@]}")"
fi
