#!/usr/bin/env bash
# Times dorvane-cli's sixteen newer algorithms on one 1 GiB file in the page cache:
#  1. each alone, alternating run by run with the peer tool that computes it (b3sum --num-threads 1,
#     xxhsum -H0..-H3, b2sum, sha224sum, sha384sum, openssl dgst, rhash --crc32c);
#  2. all sixteen in one pass on two threads, against what two cores allow: the longer of the
#     slowest one alone and half the sum of each alone (the times of step 1).
# Goals: BLAKE3 at least 0.95 x the speed of b3sum on one thread, XXH3 and XXH128 at least
# 0.9 x xxhsum's, the one pass within 1.10 x the two-core bound.
#
# Usage: bench/newer_algorithms.sh [DORVANE_CLI]   (default: build/rel/bin/dorvane-cli)
# Environment: RUNS (runs of each command, default 5), BENCH_FILE (default
# /var/tmp/dorvane-bench-1GiB.bin), ONLY (an extended regular expression: time alone only the
# algorithms whose display names match it, and skip the one pass, e.g. ONLY='BLAKE3|XXH3|XXH128').
# Build the tool without sanitizers first, e.g.
#   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF -DDORVANE_BUILD_GUI=OFF
#   cmake --build build/rel --target dorvane-cli
# Needs the peer tools: scripts/install-deps.sh --bench
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh

cli=${1:-build/rel/bin/dorvane-cli}
runs=${RUNS:-5}
file=${BENCH_FILE:-/var/tmp/dorvane-bench-1GiB.bin}
only=${ONLY:-}
size=$((1024 * 1024 * 1024))

[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
for tool in b3sum xxhsum b2sum sha224sum sha384sum openssl rhash bc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/install-deps.sh --bench" >&2; exit 1; }
done
bench_file "$file" "$size"

# Display name, then the peer's command line (the file is appended).
peers=(
  "SHA224|sha224sum"
  "SHA384|sha384sum"
  "SHA512/256|openssl dgst -sha512-256"
  "SHA3-224|openssl dgst -sha3-224"
  "SHA3-256|openssl dgst -sha3-256"
  "SHA3-384|openssl dgst -sha3-384"
  "SHA3-512|openssl dgst -sha3-512"
  "BLAKE2b-512|b2sum"
  "BLAKE2b-256|b2sum -l 256"
  "BLAKE2s-256|openssl dgst -blake2s256"
  "BLAKE3|b3sum --num-threads 1"
  "XXH32|xxhsum -H0"
  "XXH64|xxhsum -H1"
  "XXH3|xxhsum -H3"
  "XXH128|xxhsum -H2"
  "CRC32C|rhash --crc32c"
)

declare -A alone_ms
names=()
printf '%-12s %10s %10s %8s   %s\n' algorithm "ours (s)" "peer (s)" "speed" "peer (median of $runs runs, wall-clock)"
for entry in "${peers[@]}"; do
  name=${entry%%|*}
  read -r -a peer <<<"${entry#*|}"
  names+=("$name")
  if [ -n "$only" ] && ! [[ $name =~ ^($only)$ ]]; then continue; fi
  ours=("$cli" -a "$name" "$file")
  o_ms=() t_ms=()
  for ((i = 1; i <= runs; i++)); do
    # Alternate which tool goes first, so neither always runs on a warmer machine.
    if ((i % 2)); then
      read -r o _ <<<"$(timed "$file" "${ours[@]}")"; read -r t _ <<<"$(timed "$file" "${peer[@]}" "$file")"
    else
      read -r t _ <<<"$(timed "$file" "${peer[@]}" "$file")"; read -r o _ <<<"$(timed "$file" "${ours[@]}")"
    fi
    o_ms+=("$o") t_ms+=("$t")
  done
  mo=$(median "${o_ms[@]}")
  mt=$(median "${t_ms[@]}")
  alone_ms[$name]=$mo
  # speed: ours relative to the peer's (above 1: faster than the peer).
  printf '%-12s %10.3f %10.3f %8.3f   %s\n' "$name" "$(echo "$mo / 1000" | bc -l)" "$(echo "$mt / 1000" | bc -l)" \
    "$(echo "$mt / $mo" | bc -l)" "${peer[*]}"
done

if [ -n "$only" ]; then exit 0; fi

# All sixteen in one pass, one thread and two.
list=$(IFS=,; echo "${names[*]}")
sum=0 slowest=0
for name in "${names[@]}"; do
  sum=$((sum + alone_ms[$name]))
  if ((alone_ms[$name] > slowest)); then slowest=${alone_ms[$name]}; fi
done
bound=$((sum / 2 > slowest ? sum / 2 : slowest))
for threads in 2 1; do
  p_ms=() p_cpu=()
  for ((i = 1; i <= runs; i++)); do
    read -r p pc <<<"$(timed "$file" "$cli" --threads "$threads" -a "$list" "$file")"
    p_ms+=("$p") p_cpu+=("$pc")
  done
  pm=$(median "${p_ms[@]}")
  printf 'all sixteen in one pass, %d thread(s): %.3f s (cpu %.3f s)\n' "$threads" "$(echo "$pm / 1000" | bc -l)" \
    "$(echo "$(median "${p_cpu[@]}") / 1000" | bc -l)"
  if [ "$threads" -eq 2 ]; then two=$pm; fi
done
printf 'sum of each alone %.3f s, slowest alone %.3f s: two cores allow %.3f s\n' "$(echo "$sum / 1000" | bc -l)" \
  "$(echo "$slowest / 1000" | bc -l)" "$(echo "$bound / 1000" | bc -l)"
printf 'one pass on two threads / two-core bound: %.3f (goal: at most 1.10)\n' "$(echo "$two / $bound" | bc -l)"
