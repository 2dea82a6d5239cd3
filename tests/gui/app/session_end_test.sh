#!/usr/bin/env bash
# The window ends as its Close command ends it when the session or the user
# sends SIGTERM, SIGINT or SIGHUP while a file is being hashed: Settings.ini is
# written (with what the window showed), the run ends with status 0, within a
# second of the signal, and no temporary file is left beside Settings.ini.
#
# Usage: session_end_test.sh DORVANE   (the window program of a build tree)
set -euo pipefail

program=$1
tmp=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A program folder of its own, keeping the settings in the user's folder.
mkdir -p "$tmp/program" "$tmp/home" "$tmp/run"
chmod 700 "$tmp/run"
cp "$program" "$tmp/program/dorvane"
printf '#USER#' >"$tmp/program/Storage.ini"
settings=$tmp/home/.config/Ostwick/Dorvane/Settings.ini
# A file that takes minutes to read: hashing is going on when the signal comes.
truncate -s 64G "$tmp/big"

for sig in TERM INT HUP; do
  rm -f "$settings"
  # (A shell starts background commands with SIGINT ignored, which the program
  # would respect: the signals get their default back first.)
  env -i --default-signal=INT,HUP,TERM PATH="$PATH" HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_RUNTIME_DIR="$tmp/run" \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 LANG=C.UTF-8 \
    "$tmp/program/dorvane" "$tmp/big" >"$tmp/run.log" 2>&1 &
  pid=$!
  # Hashing has begun when the big file is open.
  for ((i = 0; i < 600; i++)); do
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$tmp/big" && break
    sleep 0.05
  done
  ls -l "/proc/$pid/fd" 2>/dev/null | grep -q "$tmp/big" || fail "SIG$sig: the big file was never opened"
  [ -e "$settings" ] && fail "SIG$sig: Settings.ini exists before the end"

  sent=$(date +%s%N)
  kill -s "$sig" "$pid"
  # Gone, or given up on after 20 seconds.
  for ((i = 0; i < 2000; i++)); do
    [ "$(ps -o stat= -p "$pid" 2>/dev/null | cut -c1)" = Z ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  ended=$(date +%s%N)
  kill -KILL "$pid" 2>/dev/null || true
  status=0
  wait "$pid" || status=$?
  pid=
  elapsed=$(((ended - sent) / 1000000))
  echo "SIG$sig: ended with status $status after $elapsed ms"
  [ "$status" -eq 0 ] || { cat "$tmp/run.log" >&2; fail "SIG$sig: status $status"; }
  [ "$elapsed" -lt 1000 ] || fail "SIG$sig: $elapsed ms to end"
  grep -q '^HashTypes=CRC32,MD2,MD4,MD5,SHA1,SHA256,SHA512,RipeMD128,RipeMD160,ED2K' "$settings" 2>/dev/null ||
    fail "SIG$sig: Settings.ini was not written"
  leftovers=$(find "$(dirname "$settings")" "$tmp/run" -name '*.tmp-*' 2>/dev/null | wc -l)
  [ "$leftovers" -eq 0 ] || fail "SIG$sig: $leftovers temporary files left"
done

[ $failures -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "the window closed in order on SIGTERM, SIGINT and SIGHUP"
