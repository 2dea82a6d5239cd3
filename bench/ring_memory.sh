#!/usr/bin/env bash
# Peak memory (maximum resident set) of dorvane-cli hashing a 16 GiB sparse file, side by side with
# a second build (BASELINE) in the same run: the worker's reading memory does not grow with the
# file, whatever the algorithms and however far one of them lags. Each run is stopped after SECONDS
# (default 20): the reading memory is all taken within the first pieces.
#
# Usage: BASELINE=/work/main/build/rel/bin/dorvane-cli bench/ring_memory.sh [DORVANE_CLI]
#   (default: build/rel/bin/dorvane-cli)
# Environment: BENCH_FILE (default /var/tmp/dorvane-sparse-16GiB.bin), SECONDS_EACH (default 20),
# SETS (space-separated -a lists; default: SHA256, the eight, the ten).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/rel/bin/dorvane-cli}
baseline=${BASELINE:-}
file=${BENCH_FILE:-/var/tmp/dorvane-sparse-16GiB.bin}
seconds=${SECONDS_EACH:-20}
eight=CRC32,MD4,MD5,SHA1,SHA256,SHA512,RipeMD160,ED2K
ten=CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K
sets=${SETS:-"SHA256 $eight $ten"}

[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
[ -z "$baseline" ] || [ -x "$baseline" ] || { echo "not found: $baseline" >&2; exit 1; }
[ -f "$file" ] || truncate -s 16G "$file"

# peak_kib CLI ALGOS: the largest resident set of one run, in KiB.
peak_kib() {
  local out
  out=$(/usr/bin/time -f '%M' timeout -s INT "$seconds" "$1" --threads 2 -a "$2" "$file" 2>&1 >/dev/null | tail -n 1)
  echo "$out"
}

for algos in $sets; do
  ours=$(peak_kib "$cli" "$algos")
  printf '%-70s dorvane-cli %7d KiB' "$algos" "$ours"
  if [ -n "$baseline" ]; then
    base=$(peak_kib "$baseline" "$algos")
    printf '   baseline %7d KiB   difference %+d KiB' "$base" "$((ours - base))"
  fi
  printf '\n'
done
