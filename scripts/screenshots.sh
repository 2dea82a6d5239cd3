#!/usr/bin/env bash
# Makes the README's screenshots: the program runs under Xvfb (no window
# manager, so the pictures show the windows' contents without a frame), hashes
# a few sample files and closes itself; each window is captured with
# ImageMagick's import. Writes docs/screenshots/*.png.
#
# Usage: scripts/screenshots.sh
#   BUILD=DIR  take the program from DIR/bin instead of building build/release
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --gui-tools
if [ -z "${BUILD:-}" ]; then
  BUILD=build/release
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$BUILD"
fi
program=$(cd "$BUILD/bin" && pwd)/dorvane
out=$PWD/docs/screenshots
mkdir -p "$out"

# A fixed folder, so that the paths shown stay the same from run to run.
tmp=/tmp/dorvane-screenshots
rm -rf "$tmp"
mkdir -p "$tmp"
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT

# Sample files with fixed contents and times, so that what is shown stays the same.
mkdir -p "$tmp/Downloads"
head -c 5000000 < <(yes "Dorvane sample data") >"$tmp/Downloads/sample.iso"
printf 'The quick brown fox jumps over the lazy dog' >"$tmp/Downloads/fox.txt"
touch -d '2018-10-23 10:00:00' "$tmp/Downloads/sample.iso" "$tmp/Downloads/fox.txt"

# A display of our own: the first free number from 90 on.
display=90
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A checksum file for the verification window: one file that matches, one
# changed since the list was written and one that is gone.
printf 'Dorvane sample notes\n' >"$tmp/Downloads/notes.txt"
printf 'Draft\n' >"$tmp/Downloads/draft.txt"
printf 'Old\n' >"$tmp/Downloads/old.txt"
(cd "$tmp/Downloads" && sha256sum sample.iso fox.txt notes.txt draft.txt old.txt >SHA256SUMS)
printf 'Draft, changed\n' >"$tmp/Downloads/draft.txt"
rm "$tmp/Downloads/old.txt"

# shot NAME LANG [MENU_X] FILE...: starts the program with fresh settings in
# the given language on the files and captures the main window once the files
# are done. With MENU_X (a number), the menu bar is clicked at that x first and
# the whole screen is captured, trimmed to the windows, so the open menu shows.
shot() {
  local name=$1 lang=$2 menu_x=
  shift 2
  if [[ ${1:-} =~ ^[0-9]+$ ]]; then
    menu_x=$1
    shift
  fi
  local title='^Dorvane'
  if [ "${1:-}" = "--verify" ]; then
    title='^Verify Checksums'
  fi
  local home=$tmp/home-$name
  mkdir -p "$home"
  HOME=$home XDG_CONFIG_HOME=$home/.config DORVANE_CLOSE_AFTER_MS=7000 \
    "$program" --lang "$lang" "$@" >"$tmp/$name.log" 2>&1 &
  local pid=$!
  local window
  window=$(xdotool search --sync --all --onlyvisible --pid "$pid" --name "$title" | head -n 1)
  sleep 3 # hashing the samples takes well under a second; the rest lets the window settle
  # Without a window manager nothing raises a second window over the main one.
  xdotool windowraise "$window"
  sleep 0.5
  if [ -n "$menu_x" ]; then
    xdotool mousemove --window "$window" "$menu_x" 10
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    sleep 1
    import -window root -trim +repage "$out/$name.png"
  else
    import -window "$window" "$out/$name.png"
  fi
  wait "$pid"
  echo "$out/$name.png"
}

shot main-window en "$tmp/Downloads/sample.iso"
shot main-window-fr fr "$tmp/Downloads/fox.txt"
# The Language menu of a fresh window (its title stands at about x = 172 in English).
shot language-menu en 172
shot verify-window en --verify "$tmp/Downloads/SHA256SUMS"
