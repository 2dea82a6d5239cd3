#!/usr/bin/env bash
# `dorvane-cli -o out/sums.md5` killed with SIGTERM at a random moment, RUNS
# times: after every run out/sums.md5 must be either the old file or the whole
# new one, and no temporary file may be left (beside it or in the runtime
# folder). First into a folder the user may write (a temporary file beside the
# target), then into one that takes no new file (the user may write sums.md5
# but not the folder), then on a small tmpfs that is full: there the old file
# must survive every run, killed or not.
#
# As root the tool runs as user 65534 (setpriv), since root writes into any
# folder; the full tmpfs needs root (to mount it) and is left out otherwise.
#
# Usage: bench/save_interrupt.sh [DORVANE_CLI]   (default: build/asan/bin/dorvane-cli)
# Environment: RUNS (default 50), FILES (files hashed per run, default 20000).
set -euo pipefail
cd "$(dirname "$0")/.."

cli=$(realpath "${1:-build/asan/bin/dorvane-cli}")
runs=${RUNS:-50}
files=${FILES:-20000}
[ -x "$cli" ] || { echo "not found: $cli (build dorvane-cli first)" >&2; exit 1; }

work=$(mktemp -d)
chmod 755 "$work"
full=
cleanup() {
  [ -n "$full" ] && umount "$full" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

as_user=()
user=$(id -u)
if [ "$user" -eq 0 ]; then
  user=65534
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi

# The files to hash: enough for a run of a second or more.
mkdir "$work/tree"
(cd "$work/tree" && seq 1 "$files" | sed 's/^/file /' | xargs -d '\n' touch)
chmod -R a+rX "$work/tree"
runtime=$work/runtime
mkdir -m 700 "$runtime"
chown "$user" "$runtime"
old="; the sums of yesterday"

# Prepares FOLDER holding sums.md5 with the old content; MODE (555: the user
# may not add files, default) is the folder's own.
prepare() {
  local folder=$1 mode=${2:-555}
  mkdir -p "$folder"
  chown "$user" "$folder"
  chmod 755 "$folder"
  printf '%s\r\n' "$old" >"$folder/sums.md5"
  chown "$user" "$folder/sums.md5"
  chmod "$mode" "$folder"
}

run_cli() { # OUTPUT -> runs in the background, pid in $pid
  XDG_RUNTIME_DIR=$runtime "${as_user[@]}" "$cli" -a MD5 --sum -o "$1" "$work/tree" \
    >/dev/null 2>"$work/err" &
  pid=$!
}

# The whole new content, from a run that is not interrupted (its first line,
# with the time, aside).
prepare "$work/out"
start=$(date +%s%N)
run_cli "$work/out/sums.md5"
wait "$pid" || { cat "$work/err" >&2; exit 1; }
duration=$((($(date +%s%N) - start) / 1000000))
tail -n +2 "$work/out/sums.md5" >"$work/expected"
[ "$(wc -l <"$work/expected")" -eq "$files" ] || { echo "the reference run listed $(wc -l <"$work/expected") files" >&2; exit 1; }

# Kills runs into FOLDER at random moments; counts what the target holds afterwards.
trial() {
  local folder=$1 label=$2 mode=${3:-555} kept=0 replaced=0 broken=0 left=0 i
  for ((i = 1; i <= runs; i++)); do
    chmod 755 "$folder"
    printf '%s\r\n' "$old" >"$folder/sums.md5"
    chmod "$mode" "$folder"
    run_cli "$folder/sums.md5"
    # Anywhere from the start to a little past the end of a run.
    sleep "$(awk -v max="$duration" -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.3f", rand() * max * 1.2 / 1000 }')"
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ "$(cat "$folder/sums.md5")" = "$(printf '%s\r' "$old")" ]; then
      kept=$((kept + 1))
    elif tail -n +2 "$folder/sums.md5" | cmp -s - "$work/expected"; then
      replaced=$((replaced + 1))
    else
      broken=$((broken + 1))
    fi
    # What this run left behind, counted and cleared for the next one.
    left=$((left + $(find "$folder" "$runtime" -mindepth 1 ! -name sums.md5 | wc -l)))
    find "$folder" "$runtime" -mindepth 1 ! -name sums.md5 -delete
  done
  echo "$label: $runs runs killed with SIGTERM: $kept old file, $replaced whole new file, $broken cut; $left files left behind"
}

echo "save_interrupt: $files files per run, a whole run takes $duration ms ($cli)"
prepare "$work/open" 755
trial "$work/open" "writable folder" 755
trial "$work/out" "unwritable folder"

if [ "$(id -u)" -eq 0 ] && mkdir "$work/full" && mount -t tmpfs -o size=256k tmpfs "$work/full" 2>/dev/null; then
  full=$work/full
  prepare "$full/out"
  # Full to the last block.
  dd if=/dev/zero of="$full/filler" bs=4k 2>/dev/null || true
  status=0
  run_cli "$full/out/sums.md5"
  wait "$pid" || status=$?
  echo "full tmpfs, not killed: status $status, $(cat "$work/err")"
  trial "$full/out" "full tmpfs"
else
  echo "full tmpfs: left out (mounting needs root)"
fi
