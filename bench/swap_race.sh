#!/usr/bin/env bash
# A file exchanged for a link to /dev/zero while dorvane-cli hashes its folder:
# a loop swaps racedir/target and a link to /dev/zero (renameat2 with
# RENAME_EXCHANGE) as fast as it can while `dorvane-cli -a CRC32 racedir` runs,
# RUNS times. A run that has not ended after TIMEOUT seconds is counted as
# hung (it would read /dev/zero for ever). Prints how many runs hung, how many
# met the link ("Not a regular file"), how many hashed the file and how many
# failed otherwise (VERBOSE=1 shows why).
#
# Usage: bench/swap_race.sh [DORVANE_CLI]   (default: build/asan/bin/dorvane-cli)
# Environment: RUNS (default 60), TIMEOUT (seconds, default 10).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=${1:-build/asan/bin/dorvane-cli}
runs=${RUNS:-60}
limit=${TIMEOUT:-10}
[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is missing" >&2; exit 1; }

work=$(mktemp -d)
swapper=
cleanup() {
  [ -n "$swapper" ] && kill "$swapper" 2>/dev/null && wait "$swapper" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/racedir"
head -c 4096 /dev/urandom >"$work/racedir/target"
ln -s /dev/zero "$work/zero-link"

# The exchange loop: racedir/target is the file and the link by turns.
python3 - "$work/racedir/target" "$work/zero-link" <<'EOF' &
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
a, b = (os.fsencode(p) for p in sys.argv[1:3])
while True:
    if libc.renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) != 0:
        sys.exit("renameat2: " + os.strerror(ctypes.get_errno()))
EOF
swapper=$!

hung=0 refused=0 hashed=0 other=0
for ((i = 1; i <= runs; i++)); do
  status=0
  timeout -k 2 "$limit" "$cli" -a CRC32 "$work/racedir" >"$work/out" 2>"$work/err" || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    hung=$((hung + 1))
  elif grep -q "Not a regular file" "$work/err"; then
    refused=$((refused + 1))
  elif [ "$status" -eq 0 ] && grep -q "target" "$work/out"; then
    hashed=$((hashed + 1))
  else
    # Another failure: the name was between its two places, say.
    other=$((other + 1))
    [ -n "${VERBOSE:-}" ] && cat "$work/err" >&2
  fi
done
kill -0 "$swapper" 2>/dev/null || { echo "the exchange loop stopped" >&2; exit 1; }
echo "swap_race: $runs runs, $hung hung, $refused refused the link, $hashed hashed the file, $other failed otherwise ($cli)"
