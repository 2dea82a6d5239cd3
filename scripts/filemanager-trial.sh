#!/usr/bin/env bash
# Tries the file-manager actions in the real file managers: in the Debian 12
# root that scripts/deb-trial.sh made (build/deb12root), installs the .deb,
# Nemo and Dolphin, starts each under an X server of this machine with a
# checksum file selected, opens the context menu with the keyboard and saves
# a picture of it, where "Hash with Dorvane" and "Verify checksums" should
# stand, then picks "Verify checksums" with the keyboard and saves the
# verification window it opens. Needs root, Xvfb, xdotool and ImageMagick on
# this machine (scripts/install-deps.sh --gui-tools).
#
# Usage: scripts/filemanager-trial.sh [PACKAGE.deb]   (default: build/package/dorvane_*.deb)
# Writes build/filemanager-trial/{nemo,dolphin}-{menu,verify}.png.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=${1:-$(ls build/package/dorvane_*.deb 2>/dev/null | tail -n 1)}
[ -f "$deb" ] || { echo "no package; run scripts/package.sh first" >&2; exit 2; }
root=$PWD/build/deb12root
[ -x "$root/usr/bin/apt-get" ] || { echo "no Debian root; run scripts/deb-trial.sh first" >&2; exit 2; }
scripts/install-deps.sh --gui-tools
out=$PWD/build/filemanager-trial
mkdir -p "$out"

display=95
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x900x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
mkdir -p "$root/tmp/.X11-unix"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
# Ends what the file managers left running in the root (session bus, helper
# daemons), so that its mounts can be taken down.
end_root_processes() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && kill "${p#/proc/}" 2>/dev/null
  done
  sleep 1
}
cleanup() {
  end_root_processes
  umount "$root/tmp/.X11-unix" "$root/dev" "$root/proc" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
as_user() { in_root su tester -s /bin/bash -c "export DISPLAY=$DISPLAY; $1"; }

echo "== installing the package, Nemo and Dolphin"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_root apt-get install -y -qq --no-install-recommends nemo dolphin dbus-x11 >/dev/null
in_root id tester >/dev/null 2>&1 || in_root useradd -m tester
as_user 'cd ~ && printf hello > a.txt && sha256sum a.txt > a.txt.sha256'

# try NAME KEY PICK COMMAND: starts the file manager on the checksum file,
# opens the context menu of the selection with KEY and saves the screen; then
# presses the keys PICK, which choose "Verify checksums" in that menu, and
# saves the verification window that opens.
try() {
  local name=$1 key=$2 pick=$3 command=$4
  echo "== $name"
  as_user "cd ~ && dbus-launch --exit-with-session $command >/tmp/$name.log 2>&1 &"
  local window=
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name 'tester|a.txt|Home' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
    sleep 0.3
  done
  [ -n "$window" ] || { echo "$name: no window"; return 1; }
  sleep 4
  xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool key "$key"
  sleep 2
  import -window root "$out/$name-menu.png"
  echo "saved $out/$name-menu.png"
  # shellcheck disable=SC2086 # PICK is a list of keys
  xdotool key --delay 200 $pick
  local verify=
  for _ in $(seq 40); do
    verify=$(xdotool search --onlyvisible --name '^Verify Checksums' 2>/dev/null | head -n 1) && [ -n "$verify" ] && break
    sleep 0.3
  done
  if [ -n "$verify" ]; then
    sleep 2
    import -window "$verify" "$out/$name-verify.png"
    echo "Verify checksums opened the verification window: $out/$name-verify.png"
    kill "$(xdotool getwindowpid "$verify")" 2>/dev/null || true
  else
    echo "$name: no verification window after the keys $pick"
  fi
  sleep 1
  local pid
  pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  sleep 1
}
try nemo shift+F10 "Down Down Down Down Return" "nemo --no-desktop /home/tester/a.txt.sha256"
try dolphin Menu v "dolphin --select /home/tester/a.txt.sha256"
